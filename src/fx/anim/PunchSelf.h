#pragma once

#include "fx/anim/AnimationCurve.h"
#include "fx/anim/PunchWard.h"
#include "fx/anim/SelfAnim.h"
#include "platform/core/MathUtil.h"

// A scale pulse: the object grows to punchValue times its own scale along punchCurve and back,
// ping-ponging between 0 and punchTime seconds.
class PunchSelf : public SelfAnim {
public:
    float punchValue = 1;
    float punchTime = 1;
    // The share of the punch reached over the pulse's progress 0..1.
    AnimationCurve punchCurve = AnimationCurve::Linear(0, 0, 1, 1);

    float time = 0;
    PunchWard ward = PunchWard::Forward;
    engine::Vector3 originScale{1, 1, 1};
    engine::Vector3 punchOffset{0, 0, 0};

    void GameUpdate() override;
    // Takes punchValue changed at run time into account.
    void OnValidate() { RecalculateOffset(); }

protected:
    void Awake() override;
    void OnEnable() override;

    void RecalculateOffset();
    // The scale at `at` seconds into the pulse.
    void ApplyScale(float at);
};
