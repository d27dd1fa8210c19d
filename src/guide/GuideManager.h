#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/singleton/MonoSingleton.h"
#include "guide/GuideInfo.h"
#include "guide/IGuide.h"
#include "platform/core/Delegate.h"
#include "platform/core/Object.h"

namespace MOLVE::Manager {

// The tutorial: its steps, read once from the guide file, and the stored index of the first step
// not yet completed, so a tutorial left half-way resumes where it stopped. Each step waits for its
// target to exist (a level's crowd, a button made at run time) with nothing shown and nothing
// blocked, then for its IGuide's unlock, then runs on the guide panel (UI-world) or in the 3D world
// until the panel or the 3D system completes it.
class GuideManager final : public MonoSingleton<GuideManager> {
public:
    static constexpr const char* GuideIndexKey = "GuideIndexKey";
    static constexpr const char* kAdHandPath = "UI/AdHand";
    // Frames between searches for a target that has not appeared.
    static constexpr int kSearchInterval = 6;
    static std::string GuideDataPath();

    enum class StepState { Idle, WaitingForTarget, WaitingForUnlock, Running, Delaying, Finished };

    std::vector<GuideInfo> infos;
    GuideCompleteType lastType = GuideCompleteType::None;
    std::int32_t currentIndex = 0;
    bool skip = false;

    void StartGuide(std::int32_t index);
    void NextGuide(float waitTime);
    void RegistOnGuideFinishAction(std::function<void()> action) { onGuideFinish.Add(std::move(action)); }
    void RegistOnGuideUIResumeAction(std::function<void()> action) { onGuideUIResume.Add(std::move(action)); }
    void RegistOnGuideUIPauseAction(std::function<void()> action) { onGuideUIPause.Add(std::move(action)); }
    void RegistOnGuide3DResumeAction(std::function<void()> action) { onGuide3DResume.Add(std::move(action)); }
    void RegistOnGuide3DPauseAction(std::function<void()> action) { onGuide3DPause.Add(std::move(action)); }
    // Called with the index of each step as it completes, before the next is scheduled.
    void RegistOnStepCompleteAction(std::function<void(std::int32_t)> action) {
        onStepComplete.Add(std::move(action));
    }
    static void DeleteGuideKey();

    IGuide* CurrentIGuide() const;
    void SetCurrentIGuide(engine::Component* guide);

    StepState State() const { return m_State; }
    // The step being run or waited for; null when none is.
    const GuideInfo* CurrentInfo() const;

    // An object by name ("Length") or by path from an object of that name ("Upgrade/Buttons/Length"),
    // active, among the interface and the loaded scenes; null when there is none.
    engine::GameObject* FindTarget(const std::string& path);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Advance();
    void Show(GuideInfo& info);

    engine::Delegate<> onGuideFinish;
    engine::Delegate<> onGuideUIResume;
    engine::Delegate<> onGuideUIPause;
    engine::Delegate<> onGuide3DResume;
    engine::Delegate<> onGuide3DPause;
    engine::Delegate<std::int32_t> onStepComplete;

    engine::Ref<engine::Component> m_CurrentIGuide;
    StepState m_State = StepState::Idle;
    std::int32_t m_Step = -1;
    bool m_WarnedMissingTarget = false;
    // Scratch for the scene roots a search walks, kept so waiting allocates nothing.
    std::vector<engine::GameObject*> m_Roots;
};

}  // namespace MOLVE::Manager
