/*
 * Guides the player to a place in the world and ends the step on arrival. The constructor makes
 * both arrows under GuideManager; ReceiveGuideInfo places them and registers for updates;
 * GameUpdate then turns the ground arrow and tests for completion. EndGuide hides everything and
 * passes control back to GuideManager, which sends the next step. Targets, player and arrows are
 * held as Refs and tested before use, since levels come and go.
 */
#include "guide/Guide3DSystem.h"

#include "framework/update/UpdateExtend.h"
#include "framework/utils/Extend.h"
#include "fx/anim/MoveSelf.h"
#include "guide/Arrow.h"
#include "guide/GuideManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace MOLVE::Manager {
namespace {

// Depth first, the object before its children. An inactive object rules out its whole subtree, so
// a tagged child under it is not found.
engine::GameObject* FindTagged(engine::GameObject& object, std::string_view tag) {
    if (!object.IsAlive() || !object.ActiveInHierarchy()) return nullptr;
    if (object.CompareTag(tag)) return &object;
    for (std::size_t i = 0; i < object.Children().size(); ++i)
        if (engine::GameObject* found = FindTagged(*object.Children()[i], tag)) return found;
    return nullptr;
}

engine::GameObject* Make(const char* path, engine::Transform* parent) {
    const engine::GameObject* source = Extend::Load<engine::GameObject>(path);
    if (source == nullptr) {
        engine::Log::Error(std::string("The tutorial's arrow template \"") + path + "\" does not exist");
        return nullptr;
    }
    engine::GameObject* made = Extend::Instantiate(*source);
    Extend::SetParent(made, parent);
    return made;
}

}  // namespace

engine::Transform* Guide3DSystem::FindPlayer() {
    std::vector<engine::GameObject*> roots;
    for (int s = 0; s < engine::SceneManager::sceneCount(); ++s) {
        roots.clear();
        engine::SceneManager::GetSceneAt(s).GetRootGameObjects(roots);
        for (engine::GameObject* root : roots)
            if (engine::GameObject* found = FindTagged(*root, PlayerTag)) return &found->transform();
    }
    return nullptr;
}

Guide3DSystem::Guide3DSystem() {
    player = FindPlayer();
    if (player.Get() == nullptr) engine::Log::Error("场景中不存在标签为 \"Player\" 的物体");
    GuideManager* manager = GuideManager::Instance();
    engine::Transform* parent = &manager->transform();
    arrow3D = Make(Arrow3DPath, parent);
    if (engine::GameObject* a = arrow3D.Get()) {
        a->SetActive(false);
        // Raises the arrow by its own movement radius on top of the base offset: 0.5 with a
        // moveRadius of 0.3 gives 0.8 above the target.
        if (const auto* move = a->GetComponent<MoveSelf>()) heightOffset += move->moveRadius;
    }
    if (engine::GameObject* a = Make(Arrow2DPath, parent)) {
        arrow2D = a->GetComponent<MOLVE::UIFramework::Arrow>();
        if (auto* arrow = arrow2D.Get()) arrow->Init(player.Get());
    }
    engine::Ref<engine::GameObject> a3 = arrow3D;
    engine::Ref<MOLVE::UIFramework::Arrow> a2 = arrow2D;
    // The callback captures Refs and not `this`, so it does not depend on this system still
    // existing when the tutorial finishes.
    manager->RegistOnGuideFinishAction([a3, a2] {
        if (engine::GameObject* a = a3.Get()) engine::Destroy(a);
        if (MOLVE::UIFramework::Arrow* a = a2.Get()) engine::Destroy(&a->gameObject());
    });
}

Guide3DSystem::~Guide3DSystem() {
    // UpdateExtend was given a raw `this`, so it has to be withdrawn before the object goes.
    Unregister();
}

void Guide3DSystem::Unregister() {
    if (!m_Registered) return;
    m_Registered = false;
    UpdateExtend::Remove(this);
}

void Guide3DSystem::ReceiveGuideInfo(const GuideInfo& info) {
    engine::GameObject* object = info.arrowTarget.Get();
    target = object != nullptr ? &object->transform() : nullptr;
    distance = info.reachDistance;
    if (player.Get() == nullptr) player = FindPlayer();
    if (engine::Transform* t = target.Get()) {
        if (engine::GameObject* a = arrow3D.Get()) {
            // Set once per step; GameUpdate does not move this arrow again.
            a->transform().SetPosition(t->Position() + engine::Vector3(0, heightOffset, 0));
            a->SetActive(true);
        }
    }
    if (auto* arrow = arrow2D.Get()) {
        // Must come before SetTarget, which calls UpdateArrow at once and reads `follow` there.
        arrow->follow = player.Get();
        arrow->SetTarget(target.Get());
    }
    if (!m_Registered) {
        m_Registered = true;
        UpdateExtend::Regist(this);
    }
}

void Guide3DSystem::GameUpdate() {
    // Each level brings its own bus: the one kept goes with its level.
    if (player.Get() == nullptr) {
        player = FindPlayer();
        if (auto* arrow = arrow2D.Get()) arrow->follow = player.Get();
    }
    auto* arrow = arrow2D.Get();
    if (arrow != nullptr) arrow->UpdateArrow();
    const engine::Transform* bus = player.Get();
    const engine::Transform* pointed = target.Get();
    if (bus == nullptr || pointed == nullptr) return;
    // A step with its own IGuide is finished by that condition alone; the reach distance is then
    // ignored.
    if (IGuide* guide = GuideManager::Instance()->CurrentIGuide()) {
        if (guide->FinishCondition()) EndGuide();
        return;
    }
    // A straight 3D distance between the two origins, so height counts too. Exactly `distance`
    // away is close enough.
    if (glm::distance(bus->Position(), pointed->Position()) <= distance) EndGuide();
}

void Guide3DSystem::Suspend() {
    Unregister();
    if (engine::GameObject* a = arrow3D.Get()) a->SetActive(false);
    if (auto* arrow = arrow2D.Get()) arrow->ClearTarget();
}

void Guide3DSystem::EndGuide() {
    // Suspend comes first, so the arrows are hidden and updates have stopped during the one-second
    // wait before the next step.
    Suspend();
    GuideManager::Instance()->NextGuide(1.0f);
}

}  // namespace MOLVE::Manager
