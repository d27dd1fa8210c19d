#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/coroutine/CoroutineManager.h"
#include "framework/timer/TimeHelp.h"
#include "platform/core/World.h"

namespace timertest {

// Drives the scheduler step by step and records "what@step" lines; step 1 is the first pass after
// the timers were started.
class TimerTest : public testing::Test {
protected:
    // First: everything below lives in this world.
    engine::World world;
    void SetUp() override { DropEverything(); }
    void TearDown() override { DropEverything(); }

    // Stopped timers release their IDs, so the next allocation starts again from 0.
    static void DropEverything() {
        MOLVE::Coroutine::CoroutineManager::Instance()->StopAll();
        MOLVE::Coroutine::CoroutineManager::Instance()->UpdateCoroutine();
    }

    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            ++step;
            MOLVE::Coroutine::CoroutineManager::Instance()->UpdateCoroutine();
        }
    }

    void Mark(const std::string& what) { events.push_back(what + "@" + std::to_string(step)); }

    // The step after which `id` no longer reads as running (-1 if it still runs after `limit`).
    int StepWhenFinished(int id, int limit = 400) {
        while (step < limit) {
            if (!TimeHelp::IsRunning(id)) return step;
            Step();
        }
        return TimeHelp::IsRunning(id) ? -1 : step;
    }

    int step = 0;
    std::vector<std::string> events;
};

}  // namespace timertest
