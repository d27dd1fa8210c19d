#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Registrants.h"

namespace update_test {
namespace {

using MOLVE::Manager::MonoSingleton;
using MOLVE::Manager::UpdateExtend;

TEST(UpdateExtend, RegistCreatesTheDispatcherWhenThereIsNone) {
    engine::World world;
    std::string trace;
    Probe a("A", trace);
    ASSERT_EQ(CountRoots("[UpdateManager]"), 0);
    UpdateExtend::Regist(&a, UpdateMode::Late);
    EXPECT_EQ(CountRoots("[UpdateManager]"), 1);
    EXPECT_TRUE(Holds(*UpdateManager::Instance(), &a, UpdateMode::Late));
    world.Step();
    EXPECT_EQ(trace, "A");
}

TEST(UpdateExtend, RemoveAfterTheDispatcherWasDisabledNeitherRemovesNorCreates) {
    engine::World world;
    std::string trace;
    Probe a("A", trace);
    UpdateExtend::Regist(&a);
    UpdateManager* manager = UpdateManager::Instance();
    manager->gameObject().SetActive(false);
    ASSERT_TRUE(MonoSingleton<UpdateManager>::IsApplicationOut());

    UpdateExtend::Remove(&a);
    EXPECT_TRUE(Holds(*manager, &a));

    engine::Destroy(&manager->gameObject());
    world.Step();
    UpdateExtend::Remove(&a);
    EXPECT_EQ(CountRoots("[UpdateManager]"), 0);
}

// The flag that shuts the shorthand off lasts for the process and every world torn down sets it,
// so the running case is checked in a process of its own.
TEST(UpdateExtendDeathTest, RemoveTakesTheRegistrationOutWhileTheApplicationRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = false;
            {
                engine::World world;
                auto* ticker = AddOn<ConventionalTicker>("Ticker");
                UpdateManager* manager = UpdateManager::Instance();
                const bool registered = Holds(*manager, ticker);
                const bool running = !MonoSingleton<UpdateManager>::IsApplicationOut();
                ticker->SetEnabled(false);
                world.StepFrames(2);
                ok = registered && running && !Holds(*manager, ticker) && ticker->calls == 0;
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace update_test
