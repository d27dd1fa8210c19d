/*
 * Reports each level's start and its first result to analytics. A level change stores the new
 * level and clears the finished flag; a win or lose event then goes through Finish, which sets the
 * flag again. Levels count from 0 here and are reported from 1, so level 0 is sent as Level_001.
 */
#include "ads/ProgressionReporter.h"

#include "ads/GAInitializer.h"
#include "flow/game/LevelManager.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"

void ProgressionReporter::Start() {
    // The level action is not removed in OnDestroy, so it holds a Ref and does nothing once the
    // reporter is gone.
    engine::Ref<ProgressionReporter> self(this);
    m_WinToken = m_WinEvent.EventHandler.Add([this] { Finish(true); });
    m_LoseToken = m_LoseEvent.EventHandler.Add([this] { Finish(false); });
    m_WinEvent.Subscribe();
    m_LoseEvent.Subscribe();
    MOLVE::Manager::LevelManager::Instance()->RegistOnLevelChangeAction([self](std::int32_t level) {
        ProgressionReporter* reporter = self.Get();
        if (reporter == nullptr || level == reporter->m_Level) return;
        reporter->m_Level = level;
        reporter->m_Finished = false;
        // A damaged store can hold the largest level number; the report saturates with it.
        GAInitializer::NewProgressionEvent(engine::ProgressionStatus::Start, engine::SaturatingAdd(level, 1));
    });
}

void ProgressionReporter::OnDestroy() {
    m_WinEvent.EventHandler.Remove(m_WinToken);
    m_LoseEvent.EventHandler.Remove(m_LoseToken);
    m_WinEvent.Unsubscribe();
    m_LoseEvent.Unsubscribe();
}

void ProgressionReporter::Finish(bool won) {
    // The first result wins: a lose event after a win is ignored until the level number changes. A
    // negative level reports nothing.
    if (m_Finished || m_Level < 0) return;
    m_Finished = true;
    GAInitializer::NewProgressionEvent(
        won ? engine::ProgressionStatus::Complete : engine::ProgressionStatus::Fail,
        engine::SaturatingAdd(m_Level, 1));
}

CROWDBUS_REGISTER_COMPONENT(ProgressionReporter, CROWDBUS_FIELD(ProgressionReporter, m_WinEvent),
                            CROWDBUS_FIELD(ProgressionReporter, m_LoseEvent))
