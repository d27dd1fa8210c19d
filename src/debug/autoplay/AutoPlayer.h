#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"

namespace engine {
class Collider;
class GameObject;
class ScriptedInput;
}  // namespace engine

namespace MOLVE::Manager {
class GuideManager;
}

namespace Korvane::Runner {
class Spawnable;
}
class Station;

namespace Korvane::Gameplay {

// Plays the game the way a finger would: it touches the screen to start each level, steers the bus
// by dragging towards crowds and good gates and away from traps, buys the upgrades it can afford
// through the upgrade buttons, and presses the collect button when the complete panel offers it.
// It only reads the scene and writes touches; the game cannot tell it from a player.
//
// The careless style plays the same way except on the road: it steers without looking ahead, holding
// its course or drifting slowly to a random side as its seed decides, as someone not paying attention
// would. It still follows the tutorial, which lets nothing else through.
class AutoPlayer {
public:
    enum class Style { Good, Careless };

    // Each finished level is reported as one line on `out` (null: silent). The line holds only
    // what the seed decides, so runs compare equal; the wall time of each level goes to `timing`.
    AutoPlayer(engine::ScriptedInput& input, std::FILE* out, std::FILE* timing = nullptr,
               Style style = Style::Good, std::uint32_t seed = 1);

    // Once per frame, before the world steps.
    void Tick();

    int LevelsCollected() const { return m_LevelsCollected; }
    // True from the start of a level (its upgrade row) until its line is reported.
    bool InLevel() const { return m_Phase != Phase::Waiting; }
    // The level being played, counted from 1.
    long long LevelNumber() const { return m_Level + 1LL; }
    int UpgradesBought() const { return m_UpgradesBoughtTotal; }
    // Where the bus's middle is across the road at `z` along it when it held `lane` until
    // `driftFrom`, past which it drifts to its end position as the bus does.
    static float DriftedLane(float lane, float z, float driftFrom);
    // The gap across the road between the side of a bus `busHalfX` wide each way and a hazard
    // (middle `hazardX`, half width `hazardHalf`) while the bus's middle goes from `fromZ` to `toZ`
    // in `lane`, its body `offsetX` off its middle; below 0 the bus hits it.
    static float Clearance(float lane, float offsetX, float fromZ, float toZ, float driftFrom, float busHalfX,
                           float hazardX, float hazardHalf);
    // The last per-level line, for tests.
    const std::string& LastLine() const { return m_LastLine; }

private:
    enum class Phase { Waiting, Shopping, Driving, Collecting };

    void BeginLevel(int level);
    void Shop();
    void Drive();
    void Collect();
    float ChooseLane(const engine::Vector3& busPosition, float maxX);
    // What an object ahead is worth to the bus as it is now, in passengers (0: nothing to steer
    // for); `hazard` says the bus should keep its whole body clear of it.
    float Worth(const engine::GameObject& object, bool& hazard) const;
    // Where the bus's front meets the end, along the road, once the level's end is placed.
    void FindEnd();
    // The tutorial's 3D target ahead of the bus, if a step asks the bus to reach one.
    bool GuideTarget(const engine::Vector3& busPosition, float& x) const;
    float DriftLane(const engine::Vector3& busPosition, float maxX, std::int64_t frame);
    // A number in [0, 1) from the bot's own generator, so the game's draws stay as they are.
    float NextRandom();
    void Steer(float desiredX, float targetX, float maxX);
    void PressDriveFinger();
    void ReleaseDriveFinger();
    void TapAt(engine::Vector2 screenPoint);
    std::int64_t NextFrame() const;
    void Report();
    void CountDeliveries();
    // Taps what a shown tutorial step asks for; true while such a step holds the screen.
    bool FollowGuide();
    static int UpgradeLevelSum();
    void WatchGuide();

    engine::ScriptedInput& m_Input;
    std::FILE* m_Out;
    std::FILE* m_Timing;
    Phase m_Phase = Phase::Waiting;
    std::string m_LastState;
    int m_Level = -1;
    std::int64_t m_PhaseStartFrame = 0;
    std::int64_t m_NextActionFrame = 0;
    bool m_FingerDown = false;
    engine::Vector2 m_Finger{0, 0};
    float m_Lane = 0;
    std::int64_t m_LaneFrame = -1000;
    Style m_Style;
    std::uint64_t m_RandomState;
    float m_DriftTarget = 0;
    // What the lane choice weighs, kept so that choosing allocates nothing.
    struct Target {
        float x;
        float worth;
        float half;   // a hazard's half width across the road
        float nearZ;  // the span of the bus's middle, along the road, that meets a hazard
        float farZ;
        bool hazard;
    };
    static constexpr int kMaxTargets = 64;
    Target m_Targets[kMaxTargets] = {};
    std::vector<engine::Collider*> m_Colliders;
    float m_EndZ = 1e30f;
    std::int64_t m_DriftChangeFrame = -1;  // -1: the drive has not begun yet

    // Per-level figures.
    int m_PeakAboard = 0;
    int m_Boarded = 0;
    int m_Delivered = 0;
    int m_StationsVisited = 0;
    int m_Reward = 0;
    std::chrono::steady_clock::time_point m_WallStart;
    int m_MoneyAtStart = 0;
    int m_UpgradesBought = 0;
    std::int64_t m_DriveStartFrame = 0;
    float m_Multiplier = 1;
    bool m_CollectPressed = false;
    // What a balance check needs beside the per-level line: the balance once the upgrade row is done,
    // the bus as the end row begins, and what the end row asks for its rows.
    int m_MoneyAfterShop = 0;
    int m_EndAboard = -1;  // -1: the end row was not reached
    int m_EndCapacity = 0;
    int m_NeedForDouble = 0;  // aboard at the end row to reach its x2.0 row
    int m_NeedForTop = 0;
    float m_TopValue = 0;

    int m_LevelsCollected = 0;
    int m_UpgradesBoughtTotal = 0;
    std::string m_LastLine;
    std::vector<Station*> m_Stations;

    // Tutorial steps completed since the last per-level line, by index (the stored progress counts the same
    // way).
    std::vector<int> m_GuideSteps;
    bool m_GuideFinished = false;
    bool m_GuideWatched = false;
    engine::Ref<MOLVE::Manager::GuideManager> m_Guide;
    std::int64_t m_GuideTapFrame = 0;
    // The upgrade levels' sum when the bot tapped a tutorial target, until the purchase shows.
    int m_LevelsAtGuideTap = -1;
};

}  // namespace Korvane::Gameplay
