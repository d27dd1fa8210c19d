#pragma once

#include "fx/anim/RotateTowards.h"
#include "fx/anim/SelfAnim.h"
#include "platform/core/MathUtil.h"

// Turns the object about one of its own axes by rotateSpeed degrees every frame (a frame-rate
// dependent spin, as the content was tuned for). About Y it turns the other way round: the axis is
// the downward one.
class RotateSelf final : public SelfAnim {
public:
    RotateTowards towards = RotateTowards::X;
    float rotateSpeed = 0;

    engine::Vector3 rotate{0, 0, 0};

    void GameUpdate() override;
    // Takes a changed `towards` into account.
    void OnValidate() { rotate = AxisOf(towards); }

    static engine::Vector3 AxisOf(RotateTowards towards);

protected:
    void OnEnable() override;
};
