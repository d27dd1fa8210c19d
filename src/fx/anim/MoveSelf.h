#pragma once

#include "fx/anim/RotateTowards.h"
#include "fx/anim/SelfAnim.h"
#include "platform/core/MathUtil.h"

// Swings the object back and forth along one local axis around where it was placed, and puts it
// back there when disabled.
class MoveSelf final : public SelfAnim {
public:
    RotateTowards towards = RotateTowards::X;
    float moveSpeed = 0;
    float moveRadius = 0;

    engine::Vector3 direction{0, 0, 0};
    engine::Vector3 localPosition{0, 0, 0};

    void GameUpdate() override;
    // Takes a changed `towards` into account.
    void OnValidate() { direction = AxisOf(towards); }

    static engine::Vector3 AxisOf(RotateTowards towards);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
