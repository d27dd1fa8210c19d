#include "debug/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "bus/BusSize.h"
#include "bus/CarBehaviour.h"
#include "bus/PassengerContainer.h"
#include "bus/road/End.h"
#include "bus/road/PassengerGroup.h"
#include "bus/road/RoadEndStation.h"
#include "bus/road/Station.h"
#include "economy/MoneyManager.h"
#include "economy/UpgradeManager.h"
#include "economy/UpgradePanel.h"
#include "flow/boot/SequenceManager.h"
#include "flow/game/LevelManager.h"
#include "guide/Guide3DSystem.h"
#include "guide/GuideManager.h"
#include "guide/GuidePanel.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/services/Ads.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "runner/Gate.h"
#include "runner/GateType.h"
#include "runner/LevelManager.h"
#include "runner/MulGate.h"
#include "runner/PlayerController.h"
#include "runner/Spawnable.h"
#include "runner/Trap.h"
#include "ui/UIManager.h"
#include "ui/panels/CompletePanel.h"

namespace Korvane::Gameplay {
namespace {

using Korvane::Runner::PlayerController;
using MOLVE::UIFramework::UIManager;

// How far ahead the bot looks, and how wide an object counts as "in the lane".
constexpr float kLookAhead = 32.0f;
constexpr float kReach = 1.6f;
// Room kept between the bus's side and a trap or a bad gate: steering is not exact.
constexpr float kHazardMargin = 0.35f;
// What things are worth, in passengers: a seat more or less, a passenger a shrinking gate throws
// out, and a trap's cost, part fixed and part a share of those aboard.
constexpr float kRoomWorth = 1.0f;
constexpr float kShedWorth = 1.5f;
constexpr float kBadGateWorth = 2.0f;
constexpr float kTrapWorth = 6.0f;
constexpr float kTrapShare = 0.4f;
// The bus's drift to its end position once it reaches the end: the share of the way it closes
// per unit driven.
constexpr float kEndDrift = 0.25f;
// Seconds the upgrade row needs to slide in before its buttons are where they will be tapped.
constexpr int kShopSettleFrames = 75;
constexpr int kFramesBetweenPurchases = 12;
// The careless bot's course: how long it holds a choice, how often that choice is to go straight on,
// and how fast it drifts, in road units a second.
constexpr int kDriftMinFrames = 90;
constexpr int kDriftMaxFrames = 270;
constexpr float kStraightChance = 0.35f;
constexpr float kDriftSpeed = 1.2f;
// A level that is not won in ten minutes of game time has gone wrong; the bot gives up on it.
constexpr int kMaxDriveFrames = 60 * 600;

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

engine::Vector2 CentreOf(const engine::ui::RectTransform& rect) {
    const auto corners = rect.WorldCorners();
    return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
}

bool OnScreen(engine::Vector2 p) {
    return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(engine::Screen::width()) &&
           p.y <= static_cast<float>(engine::Screen::height());
}

int UpgradeLevel(MOLVE::Manager::UpgradeType type) {
    const auto* upgrade = MOLVE::Manager::UpgradeManager::Instance()->Get(type);
    return upgrade != nullptr ? upgrade->level() : 0;
}

// The room the bus would have after driving through a gate, from its size now.
int CapacityAfter(const CarBehaviour& body, const MOLVE::Game::Gate& gate) {
    const bool width = gate.type == MOLVE::Game::GateType::Width;
    const FloatRange& range = width ? body.widthRange : body.lengthRange;
    float size = width ? body.Width() : body.Length();
    if (const auto* mul = dynamic_cast<const MOLVE::Game::MulGate*>(&gate)) {
        const float factor = MOLVE::Game::MulGate::FactorOf(mul->value);
        size *= factor;
        // As the bus does: a times gate still lifts a bus of size 0.
        if (factor > 1.0f && size < PlayerController::MinimumScale())
            size += PlayerController::MinimumScale();
    } else {
        size += static_cast<float>(gate.value) * 0.05f;
    }
    size = std::clamp(size, range.min, range.max);
    const BusSize after = width ? body.Size().WithWidth(size) : body.Size().WithLength(size);
    return after.Capacity();
}

// The road the bus covers that the object takes up, across: half its width (from its contact
// volumes, its children's included) and its middle. False when it has none.
bool ExtentAcross(const engine::GameObject& object, std::vector<engine::Collider*>& scratch, float& middle,
                  float& half) {
    object.GetComponentsInChildren<engine::Collider>(scratch);
    bool any = false;
    float low = 0, high = 0;
    for (const engine::Collider* collider : scratch) {
        if (!collider->Enabled()) continue;
        const engine::Bounds b = collider->bounds();
        low = any ? std::min(low, b.min().x) : b.min().x;
        high = any ? std::max(high, b.max().x) : b.max().x;
        any = true;
    }
    middle = (low + high) * 0.5f;
    half = (high - low) * 0.5f;
    return any;
}

}  // namespace

float AutoPlayer::Worth(const engine::GameObject& object, bool& hazard) const {
    hazard = false;
    const PlayerController* bus = PlayerController::Instance();
    const PassengerContainer* container = bus != nullptr ? bus->Container() : nullptr;
    const CarBehaviour* body = bus != nullptr ? bus->BusBehaviour() : nullptr;
    const int aboard = container != nullptr ? container->PassengerCount() : 0;
    if (const auto* gate = object.GetComponent<MOLVE::Game::Gate>()) {
        if (gate->apply || body == nullptr) return 0;
        // A gate is worth the room it really adds: none once the bus is at full size that way,
        // and a loss, with every passenger it would throw out, when it takes room away.
        const int now = body->Size().Capacity();
        const int after = CapacityAfter(*body, *gate);
        if (after > now) return kRoomWorth * static_cast<float>(after - now);
        if (after == now) return 0;
        hazard = true;
        const int shed = std::max(aboard - after, 0);
        return -kRoomWorth * static_cast<float>(now - after) - kShedWorth * static_cast<float>(shed) -
               kBadGateWorth;
    }
    if (object.GetComponent<MOLVE::Game::Trap>() != nullptr) {
        hazard = true;
        // A hit throws out a share of the load: the fuller the bus, the more a trap costs.
        return -kTrapWorth - kTrapShare * static_cast<float>(aboard);
    }
    if (object.GetComponent<PassengerGroup>() != nullptr) {
        if (container != nullptr && !container->Available()) return 0;
        int waiting = 0;
        for (const auto& child : object.Children())
            if (child->ActiveSelf() && child->Layer() == 7) ++waiting;
        return static_cast<float>(waiting);
    }
    return 0;
}

AutoPlayer::AutoPlayer(engine::ScriptedInput& input, std::FILE* out, std::FILE* timing, Style style,
                       std::uint32_t seed)
    : m_Input(input),
      m_Out(out),
      m_Timing(timing),
      m_Style(style),
      m_RandomState(0x9E3779B97F4A7C15ULL ^ (static_cast<std::uint64_t>(seed) << 17)) {
    m_Colliders.reserve(16);
}

float AutoPlayer::NextRandom() {
    // splitmix64: the same numbers on every platform and standard library.
    std::uint64_t z = (m_RandomState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1ULL << 24);
}

std::int64_t AutoPlayer::NextFrame() const {
    return engine::Time::frameCount() + 1;
}

void AutoPlayer::WatchGuide() {
    if (m_GuideWatched) return;
    auto* guide = engine::FindObjectOfType<MOLVE::Manager::GuideManager>();
    if (guide == nullptr) return;
    m_GuideWatched = true;
    m_Guide = guide;
    guide->RegistOnStepCompleteAction([this](std::int32_t step) { m_GuideSteps.push_back(step); });
    guide->RegistOnGuideFinishAction([this] { m_GuideFinished = true; });
}

int AutoPlayer::UpgradeLevelSum() {
    return UpgradeLevel(MOLVE::Manager::UpgradeType::Length) +
           UpgradeLevel(MOLVE::Manager::UpgradeType::Width) +
           UpgradeLevel(MOLVE::Manager::UpgradeType::Income);
}

bool AutoPlayer::FollowGuide() {
    // A tutorial target that was an upgrade button: its purchase counts as the bot's.
    if (m_LevelsAtGuideTap >= 0 && UpgradeLevelSum() > m_LevelsAtGuideTap) {
        const int bought = UpgradeLevelSum() - m_LevelsAtGuideTap;
        m_UpgradesBought += bought;
        m_UpgradesBoughtTotal += bought;
        m_LevelsAtGuideTap = -1;
    }
    auto* guide = m_Guide.Get();
    const MOLVE::Manager::GuideInfo* info = guide != nullptr ? guide->CurrentInfo() : nullptr;
    if (info == nullptr || guide->State() != MOLVE::Manager::GuideManager::StepState::Running ||
        !info->IsUIWorld())
        return false;
    auto* panel = UIManager::Instance()->Get<MOLVE::UIFramework::GuidePanel>();
    if (panel == nullptr || !panel->Running()) return false;
    // A step that darkens the screen takes taps on its target only; one that does not takes any tap,
    // which the bot's own next touch gives it.
    if (!info->isShowBg) return false;
    const std::int64_t frame = NextFrame();
    if (frame >= m_GuideTapFrame) {
        if (m_LevelsAtGuideTap < 0) m_LevelsAtGuideTap = UpgradeLevelSum();
        const engine::Rect area = panel->TapArea();
        TapAt({area.x + area.width * 0.5f, area.y + area.height * 0.5f});
        // The step ends a frame or two after the tap; a tap that missed is tried again.
        m_GuideTapFrame = frame + 30;
    }
    return true;
}

void AutoPlayer::Tick() {
    // An ad covers the game: wait it out as a player would, and keep every pause as it was.
    if (engine::AdsService::Current().IsShowing()) {
        ++m_PhaseStartFrame;
        ++m_NextActionFrame;
        ++m_DriveStartFrame;
        ++m_LaneFrame;
        if (m_DriftChangeFrame >= 0) ++m_DriftChangeFrame;
        return;
    }
    auto* sequence = engine::FindObjectOfType<SequenceManager>();
    if (sequence == nullptr) return;
    WatchGuide();
    const std::string state = sequence->CurrentStateName();
    if (state != m_LastState) {
        m_LastState = state;
        if (StartsWith(state, "Play ")) BeginLevel(MOLVE::Manager::LevelManager::Instance()->Level());
        if (StartsWith(state, "Win ") && m_Phase == Phase::Driving) {
            ReleaseDriveFinger();
            m_Phase = Phase::Collecting;
            m_PhaseStartFrame = NextFrame();
            if (auto* panel = UIManager::Instance()->Get<MOLVE::UIFramework::CompletePanel>())
                m_Multiplier = panel->mulValue;
            if (const PlayerController* bus = PlayerController::Instance())
                if (const auto* container = bus->Container()) m_Boarded = container->BoardedCount();
            CountDeliveries();
        }
    }
    if (FollowGuide()) return;
    switch (m_Phase) {
        case Phase::Waiting:
            break;
        case Phase::Shopping:
            Shop();
            break;
        case Phase::Driving:
            Drive();
            break;
        case Phase::Collecting:
            Collect();
            break;
    }
}

void AutoPlayer::BeginLevel(int level) {
    m_Level = level;
    m_Phase = Phase::Shopping;
    m_PhaseStartFrame = NextFrame();
    m_NextActionFrame = m_PhaseStartFrame + kShopSettleFrames;
    m_PeakAboard = 0;
    m_Boarded = 0;
    m_Delivered = 0;
    m_StationsVisited = 0;
    m_Reward = 0;
    m_WallStart = std::chrono::steady_clock::now();
    m_UpgradesBought = 0;
    m_CollectPressed = false;
    m_Multiplier = 1;
    m_DriftChangeFrame = -1;
    m_EndAboard = -1;
    m_EndCapacity = 0;
    m_NeedForDouble = 0;
    m_NeedForTop = 0;
    m_TopValue = 0;
    m_MoneyAtStart = MOLVE::Manager::MoneyManager::Instance()->Currency();
}

void AutoPlayer::Shop() {
    const std::int64_t frame = NextFrame();
    if (frame < m_NextActionFrame) return;
    // The first level has no upgrade row; later ones buy whatever the balance covers, the
    // least-bought upgrade first, one tap at a time as a player would.
    auto* panel = m_Level != 0 ? UIManager::Instance()->Get<MOLVE::UIFramework::UpgradePanel>() : nullptr;
    engine::ui::Button* best = nullptr;
    int bestLevel = 1 << 30;
    if (engine::ui::RectTransform* root = panel != nullptr ? panel->ButtonRoot.Get() : nullptr) {
        for (const auto& child : root->gameObject().Children()) {
            auto* button = child->GetComponent<engine::ui::Button>();
            if (button == nullptr || !child->ActiveInHierarchy() || !button->IsInteractable()) continue;
            const auto* rect = child->GetComponent<engine::ui::RectTransform>();
            if (rect == nullptr || !OnScreen(CentreOf(*rect))) continue;
            int level = 0;
            if (child->Name() == "Length") level = UpgradeLevel(MOLVE::Manager::UpgradeType::Length);
            if (child->Name() == "Width") level = UpgradeLevel(MOLVE::Manager::UpgradeType::Width);
            if (child->Name() == "Income") level = UpgradeLevel(MOLVE::Manager::UpgradeType::Income);
            if (level < bestLevel) {
                bestLevel = level;
                best = button;
            }
        }
    }
    if (best != nullptr) {
        TapAt(CentreOf(*best->gameObject().GetComponent<engine::ui::RectTransform>()));
        ++m_UpgradesBought;
        ++m_UpgradesBoughtTotal;
        m_NextActionFrame = frame + kFramesBetweenPurchases;
        return;
    }
    m_MoneyAfterShop = MOLVE::Manager::MoneyManager::Instance()->Currency();
    FindEnd();
    PressDriveFinger();
    m_Phase = Phase::Driving;
    m_DriveStartFrame = frame;
    m_LaneFrame = -1000;
}

void AutoPlayer::Drive() {
    PlayerController* bus = PlayerController::Instance();
    if (bus == nullptr) return;
    if (const auto* container = bus->Container()) {
        m_PeakAboard = std::max(m_PeakAboard, container->PassengerCount());
        // The bus keeps the tally: one who boards and steps off at a station within a frame is
        // never seen aboard between frames.
        m_Boarded = container->BoardedCount();
    }
    const std::int64_t frame = NextFrame();
    if (!bus->moveable) {
        // The first touch did not count (it landed on an element, say): lift and try again.
        if (frame - m_DriveStartFrame > 30) {
            ReleaseDriveFinger();
            m_DriveStartFrame = frame + 2;
        } else if (!m_FingerDown && frame >= m_DriveStartFrame) {
            PressDriveFinger();
        }
        return;
    }
    if (bus->EndForward()) {
        if (const auto* container = bus->Container(); container != nullptr && m_EndAboard < 0) {
            m_EndAboard = container->PassengerCount();
            m_EndCapacity = container->Capacity();
        }
        ReleaseDriveFinger();
        return;
    }
    if (frame - m_DriveStartFrame > kMaxDriveFrames) return;
    const float maxX = bus->MaxXPosition();
    if (maxX <= 0) return;
    if (m_Style == Style::Careless) {
        if (m_DriftChangeFrame < 0) {
            m_Lane = std::clamp(bus->TargetPosition(), -maxX, maxX);
            m_DriftTarget = m_Lane;
            m_DriftChangeFrame = frame;
        }
        m_Lane = DriftLane(bus->transform().Position(), maxX, frame);
    } else if (frame - m_LaneFrame >= 6) {
        m_Lane = ChooseLane(bus->transform().Position(), maxX);
        m_LaneFrame = frame;
    }
    Steer(m_Lane, bus->TargetPosition(), maxX);
}

float AutoPlayer::ChooseLane(const engine::Vector3& busPosition, float maxX) {
    const PlayerController* bus = PlayerController::Instance();
    // The bus's own extent, as it is now: a wider bus needs more room beside a trap.
    float busHalfX = BusSize::FullWidth * 0.5f;
    float busHalfZ = BusSize::FullLength * 0.5f;
    float busOffsetX = 0;
    float busOffsetZ = 0;
    if (const engine::BoxCollider* box = bus->ColliderBox()) {
        const engine::Bounds b = box->bounds();
        busHalfX = b.extents.x;
        busHalfZ = b.extents.z;
        busOffsetX = b.center.x - busPosition.x;
        busOffsetZ = b.center.z - busPosition.z;
    }
    // Past this point (the bus's middle, along the road) the bus no longer answers the finger and
    // drifts to its end position: a lane is only safe if that drift is too.
    const float driftFrom = m_EndZ - busHalfZ - busOffsetZ;

    int count = 0;
    const auto consider = [&](const engine::GameObject& object) {
        const engine::Vector3 p = object.transform().Position();
        const float dz = p.z - busPosition.z;
        if (dz < -busHalfZ * 2.0f || dz > kLookAhead || count == kMaxTargets) return;
        bool hazard = false;
        const float worth = Worth(object, hazard);
        if (worth == 0) return;
        Target& t = m_Targets[count];
        t.x = p.x;
        t.half = 0;
        t.hazard = hazard;
        t.nearZ = p.z;
        t.farZ = p.z;
        if (hazard) {
            // A hazard is hit by the bus's side, not its middle: keep the whole bus clear of it
            // for as long as the two overlap along the road.
            float middle = 0, half = 0;
            if (!ExtentAcross(object, m_Colliders, middle, half)) return;
            t.x = middle;
            t.half = half;
            float nearZ = p.z, farZ = p.z;
            for (const engine::Collider* collider : m_Colliders) {
                if (!collider->Enabled()) continue;
                nearZ = std::min(nearZ, collider->bounds().min().z);
                farZ = std::max(farZ, collider->bounds().max().z);
            }
            // The span of the bus's middle over which its body overlaps the hazard.
            t.nearZ = nearZ - busHalfZ - busOffsetZ;
            t.farZ = farZ + busHalfZ - busOffsetZ;
            // Only what is still ahead of the bus's back counts.
            if (t.farZ < busPosition.z) return;
        } else if (dz < 0.5f) {
            return;
        }
        // Near things matter more: a decision far ahead can still change.
        t.worth = worth * (1.0f - 0.6f * std::max(dz, 0.0f) / kLookAhead);
        ++count;
    };
    // A tutorial step that asks the bus to reach something outweighs everything else.
    if (float guideX = 0; GuideTarget(busPosition, guideX)) {
        m_Targets[count++] = {guideX, 60.0f, 0, 0, 0, false};
    }
    // What the level placed, as the level manager lists it, instead of searching every scene at
    // every look-ahead.
    if (const auto* level = Korvane::Runner::LevelManager::Instance())
        for (const auto& ref : level->ActiveSpawnables())
            if (const Korvane::Runner::Spawnable* s = ref.Get()) consider(s->gameObject());
    float bestX = 0;
    float bestScore = -1e9f;
    for (float x = -maxX; x <= maxX + 1e-3f; x += 0.25f) {
        float score = -0.05f * std::abs(x - m_Lane);  // prefer holding course among equals
        for (int i = 0; i < count; ++i) {
            const Target& t = m_Targets[i];
            if (!t.hazard) {
                const float d = std::abs(x - t.x);
                if (d < kReach) score += t.worth * (1.0f - d / kReach);
                continue;
            }
            const float d = Clearance(x, busOffsetX, std::max(t.nearZ, busPosition.z), t.farZ, driftFrom,
                                      busHalfX, t.x, t.half);
            if (d < 0)
                score += t.worth;
            else if (d < kHazardMargin)
                score += t.worth * (1.0f - d / kHazardMargin);
        }
        if (score > bestScore) {
            bestScore = score;
            bestX = x;
        }
    }
    return bestX;
}

float AutoPlayer::DriftedLane(float lane, float z, float driftFrom) {
    if (z <= driftFrom) return lane;
    return PlayerController::EndXPosition +
           (lane - PlayerController::EndXPosition) * std::exp(-kEndDrift * (z - driftFrom));
}

float AutoPlayer::Clearance(float lane, float offsetX, float fromZ, float toZ, float driftFrom,
                            float busHalfX, float hazardX, float hazardHalf) {
    // Where the bus's middle will be while it overlaps the hazard: the lane, or on the drift at
    // the end, between the lane at either end of the overlap.
    const float a = DriftedLane(lane, fromZ, driftFrom) + offsetX;
    const float b = DriftedLane(lane, toZ, driftFrom) + offsetX;
    const float low = std::min(a, b), high = std::max(a, b);
    return std::max({low - hazardX, hazardX - high, 0.0f}) - busHalfX - hazardHalf;
}

void AutoPlayer::FindEnd() {
    m_EndZ = 1e30f;
    const End* end = engine::FindObjectOfType<End>();
    if (end == nullptr) return;
    m_EndZ = end->transform().Position().z;
    if (const auto* box = end->gameObject().GetComponent<engine::BoxCollider>())
        m_EndZ = box->bounds().min().z;
}

bool AutoPlayer::GuideTarget(const engine::Vector3& busPosition, float& x) const {
    const auto* guide = m_Guide.Get();
    const MOLVE::Manager::GuideInfo* info = guide != nullptr ? guide->CurrentInfo() : nullptr;
    const auto* system =
        info != nullptr && !info->IsUIWorld() ? MOLVE::Manager::Guide3DSystem::Instance() : nullptr;
    const engine::Transform* target = system != nullptr && system->Running() ? system->target.Get() : nullptr;
    if (target == nullptr) return false;
    const float dz = target->Position().z - busPosition.z;
    if (dz < 0.5f || dz > kLookAhead) return false;
    x = target->Position().x;
    return true;
}

float AutoPlayer::DriftLane(const engine::Vector3& busPosition, float maxX, std::int64_t frame) {
    // The tutorial waits for the bus to reach what it points at; that much attention even a careless
    // player pays.
    if (float guideX = 0; GuideTarget(busPosition, guideX)) {
        m_DriftTarget = std::clamp(guideX, -maxX, maxX);
        m_DriftChangeFrame = frame + kDriftMinFrames;
    } else if (frame >= m_DriftChangeFrame) {
        // Hold the course, or wander towards a random spot across the road.
        if (NextRandom() >= kStraightChance) m_DriftTarget = (NextRandom() * 2.0f - 1.0f) * maxX;
        m_DriftChangeFrame =
            frame + kDriftMinFrames +
            static_cast<std::int64_t>(NextRandom() * static_cast<float>(kDriftMaxFrames - kDriftMinFrames));
    }
    const float step = kDriftSpeed / 60.0f;
    return std::clamp(m_Lane + std::clamp(m_DriftTarget - m_Lane, -step, step), -maxX, maxX);
}

void AutoPlayer::Steer(float desiredX, float targetX, float maxX) {
    const float width = static_cast<float>(engine::Screen::width());
    // The steering moves the target by 2 x maxX x sensitivity per screen width dragged.
    constexpr float kSensitivity = 1.5f;
    float dx = (desiredX - targetX) * width / (2.0f * maxX * kSensitivity);
    dx = std::clamp(dx, -width * 0.05f, width * 0.05f);
    if (std::abs(dx) < 0.5f) return;
    if (!m_FingerDown) PressDriveFinger();
    float next = m_Finger.x + dx;
    if (next < 1.0f || next > width - 1.0f) {
        // Out of room to drag: lift and put the finger down in the middle again.
        ReleaseDriveFinger();
        m_Finger.x = width * 0.5f;
        PressDriveFinger();
        return;
    }
    m_Finger.x = next;
    m_Input.Move(NextFrame(), m_Finger);
}

void AutoPlayer::Collect() {
    auto* panel = UIManager::Instance()->Get<MOLVE::UIFramework::CompletePanel>();
    if (panel == nullptr || m_CollectPressed) {
        if (m_CollectPressed && !StartsWith(m_LastState, "Win ")) {
            Report();
            m_Phase = Phase::Waiting;
        }
        return;
    }
    m_Multiplier = panel->mulValue;
    m_Reward = MOLVE::UIFramework::CompletePanel::Reward(m_Multiplier, m_Level);
    engine::ui::Button* button = panel->GetBtn.Get();
    if (button == nullptr || !button->gameObject().ActiveInHierarchy() || !button->IsInteractable()) return;
    const auto* rect = button->gameObject().GetComponent<engine::ui::RectTransform>();
    if (rect == nullptr || !OnScreen(CentreOf(*rect))) return;
    TapAt(CentreOf(*rect));
    m_CollectPressed = true;
}

void AutoPlayer::PressDriveFinger() {
    if (m_FingerDown) return;
    // Upper middle of the screen: clear of the lower third that later levels ignore, and of the
    // money counter and the settings gear at the top.
    if (m_Finger.x <= 0) m_Finger.x = static_cast<float>(engine::Screen::width()) * 0.5f;
    m_Finger.y = static_cast<float>(engine::Screen::height()) * 0.55f;
    m_Input.Press(NextFrame(), m_Finger);
    m_FingerDown = true;
}

void AutoPlayer::ReleaseDriveFinger() {
    if (!m_FingerDown) return;
    m_Input.Release(NextFrame());
    m_FingerDown = false;
}

void AutoPlayer::TapAt(engine::Vector2 point) {
    ReleaseDriveFinger();
    m_Input.Tap(NextFrame() + 1, point, 2, 1);
}

void AutoPlayer::CountDeliveries() {
    // Every stop keeps its tally until the level is unloaded, the end row's stations included.
    m_Stations.clear();
    engine::FindObjectsOfType<Station>(m_Stations);
    m_Delivered = 0;
    m_StationsVisited = 0;
    for (const Station* station : m_Stations) {
        m_Delivered += station->LastCount();
        if (station->LastCount() > 0) ++m_StationsVisited;
    }
    // A row of the end is reached with passengers left over from every row before it.
    m_TopValue = 0;
    for (const Station* station : m_Stations)
        if (const RoadEndStation* end = station->EndStation())
            m_TopValue = std::max(m_TopValue, end->Value());
    m_NeedForDouble = 1;
    m_NeedForTop = 1;
    for (const Station* station : m_Stations) {
        const RoadEndStation* end = station->EndStation();
        if (end == nullptr) continue;
        if (end->Value() < 1.95f) m_NeedForDouble += station->Count();
        if (end->Value() < m_TopValue - 0.05f) m_NeedForTop += station->Count();
    }
}

void AutoPlayer::Report() {
    ++m_LevelsCollected;
    const int money = MOLVE::Manager::MoneyManager::Instance()->Currency();
    const double seconds = static_cast<double>(engine::Time::frameCount() - m_DriveStartFrame) / 60.0;
    char line[320];
    std::snprintf(
        line, sizeof line,
        "level %lld: boarded %d, delivered %d, stations %d, peak aboard %d, multiplier x%.1f, reward %d, "
        "money %+lld -> %d, %.1f s, upgrades bought %d (Length %d, Width %d, Income %d)",
        // Wide: the stored level and balance may sit at the int limits.
        m_Level + 1LL, m_Boarded, m_Delivered, m_StationsVisited, m_PeakAboard,
        static_cast<double>(m_Multiplier), m_Reward, static_cast<long long>(money) - m_MoneyAtStart, money,
        seconds, m_UpgradesBought, UpgradeLevel(MOLVE::Manager::UpgradeType::Length),
        UpgradeLevel(MOLVE::Manager::UpgradeType::Width), UpgradeLevel(MOLVE::Manager::UpgradeType::Income));
    m_LastLine = line;
    // Only a run that met the tutorial says so, so a later run's lines read as before.
    if (!m_GuideSteps.empty()) {
        m_LastLine += ", tutorial steps completed:";
        for (const int step : m_GuideSteps) m_LastLine += " " + std::to_string(step);
        m_GuideSteps.clear();
    }
    if (m_GuideFinished) {
        m_LastLine += ", tutorial finished";
        m_GuideFinished = false;
    }
    if (m_Out != nullptr) {
        std::fprintf(m_Out, "%s\n", m_LastLine.c_str());
        std::fflush(m_Out);
    }
    if (m_Timing != nullptr) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_WallStart).count();
        std::fprintf(m_Timing, "level %lld: %.0f ms wall\n", m_Level + 1LL, ms);
        // The cheapest upgrade still to buy, against the balance the reward left.
        long long price = -1;
        for (const auto& entry : MOLVE::Manager::UpgradeManager::Instance()->upgradeMap()) {
            const MOLVE::Manager::UpgradeBase* upgrade = entry.second.get();
            if (upgrade != nullptr && !upgrade->ReachMaxLevel() && (price < 0 || upgrade->cost() < price))
                price = upgrade->cost();
        }
        std::fprintf(
            m_Timing,
            "balance level %lld: money after upgrades %d, money %d, next upgrade price %lld, end row "
            "aboard %d of capacity %d, x2.0 needs %d, top x%.1f needs %d\n",
            m_Level + 1LL, m_MoneyAfterShop, money, price, m_EndAboard, m_EndCapacity, m_NeedForDouble,
            static_cast<double>(m_TopValue), m_NeedForTop);
    }
}

}  // namespace Korvane::Gameplay
