/*
 * Runs the tutorial one step at a time and remembers how far the player got. Awake loads the saved
 * index and the steps, and Start queues the first one for when the UI is ready. StartGuide, Update
 * and Advance then take a step from waiting for its target, through an optional unlock condition,
 * to Show, which hands it to the guide panel or to Guide3DSystem. NextGuide saves progress and
 * schedules the following step. `m_State` decides what Update does, `m_Step` is the step in hand
 * and `currentIndex` is the saved position.
 */
#include "guide/GuideManager.h"

#include <string_view>

#include "framework/storage/PrefsHelp.h"
#include "framework/timer/TimeHelp.h"
#include "framework/utils/Extend.h"
#include "guide/Guide3DSystem.h"
#include "guide/GuideLoader.h"
#include "guide/GuidePanel.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "ui/UI.h"
#include "ui/UIManager.h"

namespace MOLVE::Manager {
namespace {

// Depth first and exact by name. Inactive objects are passed over with all their children, so a
// hidden button is not found until it is shown.
engine::GameObject* FindNamed(engine::GameObject& object, std::string_view name) {
    if (!object.IsAlive() || !object.ActiveInHierarchy()) return nullptr;
    if (object.Name() == name) return &object;
    for (std::size_t i = 0; i < object.Children().size(); ++i)
        if (engine::GameObject* found = FindNamed(*object.Children()[i], name)) return found;
    return nullptr;
}

// `first` may sit at any depth, but `rest` is followed from that one match. For "Shop/Buy/Icon",
// the first active "Shop" is found, then "Buy/Icon" below it; if that fails, no other "Shop" under
// this root is tried.
engine::GameObject* FindPath(engine::GameObject& root, std::string_view first, std::string_view rest) {
    engine::GameObject* start = FindNamed(root, first);
    if (start == nullptr || rest.empty()) return start;
    engine::Transform* at = start->transform().Find(rest);
    if (at == nullptr || !at->gameObject().ActiveInHierarchy()) return nullptr;
    return &at->gameObject();
}

// Gives back the same object twice: the interface to call, and in `owner` the component that a Ref
// can hold. `owner` is left unchanged when there is no guide.
IGuide* GuideOn(engine::GameObject& object, engine::Component*& owner) {
    for (const auto& component : object.Components()) {
        if (!component->IsAlive()) continue;
        if (auto* guide = dynamic_cast<IGuide*>(component.get())) {
            owner = component.get();
            return guide;
        }
    }
    return nullptr;
}

}  // namespace

std::string GuideManager::GuideDataPath() {
    return engine::Paths::Join(engine::Paths::StreamingAssetsPath(), "GuideXML.xml");
}

void GuideManager::Awake() {
    MonoSingleton<GuideManager>::Awake();
    // The base Awake can leave this instance no longer alive; it must then not load anything.
    if (!IsAlive()) return;
    // A damaged store's negative index reads as 0; an index past the steps as a finished tutorial.
    currentIndex = PrefsHelp::GetCount(GuideIndexKey);
    infos = GuideLoader::LoadFile(GuideDataPath());
}

void GuideManager::Start() {
    // The recording hand outlives the tutorial, on top of every panel.
    MOLVE::UIFramework::UIManager::Instance()->RegistAfterUIIInitAction([] {
        engine::GameObject* views = MOLVE::UIFramework::UI::View();
        const engine::GameObject* source = Extend::Load<engine::GameObject>(kAdHandPath);
        if (views == nullptr || source == nullptr) return;
        Extend::SetParent(Extend::Instantiate(*source), &views->transform(), true);
    });
    // With no steps loaded, 0 >= 0 holds and the tutorial counts as finished. onGuideFinish is not
    // invoked on this path.
    if (skip || currentIndex >= static_cast<std::int32_t>(infos.size())) {
        m_State = StepState::Finished;
        return;
    }
    // The callback may run after this manager has gone, so it holds a Ref and checks it.
    engine::Ref<GuideManager> self(this);
    MOLVE::UIFramework::UIManager::Instance()->RegistAfterUIIInitAction([self] {
        if (GuideManager* manager = self.Get()) manager->StartGuide(manager->currentIndex);
    });
}

void GuideManager::DeleteGuideKey() {
    // Removes only the stored value. `currentIndex` in memory stays, and the next NextGuide writes
    // the key again.
    PrefsHelp::DeleteKey(GuideIndexKey);
}

IGuide* GuideManager::CurrentIGuide() const {
    // The guide is stored as a Component, so the Ref can tell when it is gone, and is cast back to
    // the interface on each call.
    engine::Component* owner = m_CurrentIGuide.Get();
    return owner != nullptr ? dynamic_cast<IGuide*>(owner) : nullptr;
}

void GuideManager::SetCurrentIGuide(engine::Component* guide) {
    m_CurrentIGuide = guide;
}

const GuideInfo* GuideManager::CurrentInfo() const {
    if (m_Step < 0 || m_Step >= static_cast<std::int32_t>(infos.size())) return nullptr;
    // Between steps, and before and after the tutorial, there is no current step, even though
    // `m_Step` may still hold the last one.
    if (m_State == StepState::Idle || m_State == StepState::Finished || m_State == StepState::Delaying)
        return nullptr;
    return &infos[static_cast<std::size_t>(m_Step)];
}

engine::GameObject* GuideManager::FindTarget(const std::string& path) {
    std::vector<engine::GameObject*>& roots = m_Roots;
    if (path.empty()) return nullptr;
    const std::size_t slash = path.find('/');
    const std::string_view first = std::string_view(path).substr(0, slash);
    const std::string_view rest =
        slash == std::string::npos ? std::string_view() : std::string_view(path).substr(slash + 1);
    // The UI tree is searched before the scenes, so an object there wins over one of the same name
    // in a level.
    if (engine::GameObject* ui = MOLVE::UIFramework::UI::ManagerGo())
        if (engine::GameObject* found = FindPath(*ui, first, rest)) return found;
    for (int s = 0; s < engine::SceneManager::sceneCount(); ++s) {
        roots.clear();
        engine::SceneManager::GetSceneAt(s).GetRootGameObjects(roots);
        for (engine::GameObject* root : roots)
            if (engine::GameObject* found = FindPath(*root, first, rest)) return found;
    }
    return nullptr;
}

void GuideManager::StartGuide(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(infos.size())) return;
    m_Step = index;
    engine::Log::Info("Tutorial step " + std::to_string(index) + " of " + std::to_string(infos.size()) +
                      " starts");
    m_State = StepState::WaitingForTarget;
    m_WarnedMissingTarget = false;
    // Advances at once, so a step whose target already exists can show without waiting for the
    // next Update.
    Advance();
}

void GuideManager::Update() {
    if (m_State == StepState::WaitingForTarget || m_State == StepState::WaitingForUnlock) {
        Advance();
        return;
    }
    if (m_State != StepState::Running) return;
    // A target that went away (its level unloaded) is looked for again, with the step hidden.
    GuideInfo& info = infos[static_cast<std::size_t>(m_Step)];
    if (info.arrowTargetPath.empty() || info.arrowTarget.Get() != nullptr) return;
    if (info.IsUIWorld()) {
        if (auto* panel = MOLVE::UIFramework::UIManager::Instance()->Get<MOLVE::UIFramework::GuidePanel>())
            panel->Suspend();
    } else {
        Guide3DSystem::Instance()->Suspend();
    }
    // The old guide belonged to the lost target; Advance picks one again from the new target.
    m_CurrentIGuide = nullptr;
    m_State = StepState::WaitingForTarget;
    Advance();
}

void GuideManager::Advance() {
    GuideInfo& info = infos[static_cast<std::size_t>(m_Step)];
    if (m_State == StepState::WaitingForTarget) {
        if (!info.arrowTargetPath.empty()) {
            // A whole-scene search: a few times a second is soon enough for a target to appear.
            if (m_WarnedMissingTarget && engine::Time::frameCount() % kSearchInterval != 0) return;
            engine::GameObject* target = FindTarget(info.arrowTargetPath);
            if (target == nullptr) {
                if (!m_WarnedMissingTarget)
                    engine::Log::Info("Tutorial step " + std::to_string(m_Step) + " waits for \"" +
                                      info.arrowTargetPath + "\" to appear");
                m_WarnedMissingTarget = true;
                return;
            }
            info.arrowTarget = target;
        }
        engine::Component* owner = nullptr;
        IGuide* guide = info.controlByIGuide && info.arrowTarget.Get() != nullptr
                            ? GuideOn(*info.arrowTarget.Get(), owner)
                            : nullptr;
        if (info.controlByIGuide && guide == nullptr)
            engine::Log::Warning("Tutorial step " + std::to_string(m_Step) + ": \"" + info.arrowTargetPath +
                                 "\" carries no IGuide component; the step completes as any other");
        if (guide == nullptr) {
            Show(info);
            return;
        }
        m_CurrentIGuide = owner;
        // Both sides are paused while the unlock condition is pending; Show resumes the one the
        // step runs on.
        onGuideUIPause.Invoke();
        onGuide3DPause.Invoke();
        // Falls into the next block, so a condition that already holds shows the step in this same
        // call.
        m_State = StepState::WaitingForUnlock;
    }
    if (m_State == StepState::WaitingForUnlock) {
        IGuide* guide = CurrentIGuide();
        if (guide == nullptr) {
            // Its target went away while it waited: look for it again.
            m_State = StepState::WaitingForTarget;
            return;
        }
        if (guide->UnlockCondition()) Show(info);
    }
}

void GuideManager::Show(GuideInfo& info) {
    // Set before the step is handed over, so a state change made during the hand-over is not
    // overwritten.
    m_State = StepState::Running;
    engine::Log::Info("Tutorial step " + std::to_string(m_Step) + " shows");
    if (info.IsUIWorld()) {
        auto* panel = MOLVE::UIFramework::UIManager::Instance()->Get<MOLVE::UIFramework::GuidePanel>();
        if (panel != nullptr) panel->ReceiveGuideInfo(info);
        // Moving over from a 3D step resumes the UI side and pauses the other. With no such
        // change, a resume is needed only if a guide made Advance pause both.
        if (lastType == GuideCompleteType::TDWorld) {
            onGuideUIResume.Invoke();
            onGuide3DPause.Invoke();
        } else if (CurrentIGuide() != nullptr) {
            onGuideUIResume.Invoke();
        }
    } else {
        Guide3DSystem::Instance()->ReceiveGuideInfo(info);
        if (lastType == GuideCompleteType::UIWorld) {
            onGuide3DResume.Invoke();
            onGuideUIPause.Invoke();
        } else if (CurrentIGuide() != nullptr) {
            onGuide3DResume.Invoke();
        }
    }
    lastType = info.completeType;
}

void GuideManager::NextGuide(float waitTime) {
    m_CurrentIGuide = nullptr;
    // Listeners get the index of the step just done, which is kept apart because `currentIndex`
    // moves on before they are called.
    const std::int32_t completed = m_Step;
    currentIndex = engine::SaturatingAdd(currentIndex, 1);
    // Saved before the events and the delay, so quitting during the wait resumes at the next step.
    // After step 4 of five, 5 is saved, and the next launch finds 5 >= 5 and stays finished.
    PrefsHelp::Save(GuideIndexKey, currentIndex);
    onStepComplete.Invoke(completed);
    if (currentIndex < static_cast<std::int32_t>(infos.size())) {
        // In this state Update does nothing and CurrentInfo returns null until the delayed
        // StartGuide runs.
        m_State = StepState::Delaying;
        TimeHelp::Delay(
            TimeHelp::Owner(this), [this] { StartGuide(currentIndex); }, waitTime);
        return;
    }
    m_State = StepState::Finished;
    onGuideFinish.Invoke();
}

}  // namespace MOLVE::Manager

CROWDBUS_REGISTER_COMPONENT(MOLVE::Manager::GuideManager, CROWDBUS_FIELD(MOLVE::Manager::GuideManager, skip))
