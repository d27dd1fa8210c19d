#include <gtest/gtest.h>

#include "flow/scenes/SceneController.h"
#include "flow/states/Coroutines.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

using Korvane::Core::Coroutines;
using Korvane::Core::SceneController;

namespace {

class SceneControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetAssetsDirectory(CROWDBUS_FIXTURES_DIR);
        boot = engine::SceneManager::GetActiveScene();
    }
    void TearDown() override { engine::SceneManager::SetExtraLatencyFrames(0); }

    // Runs a routine on the host until it ends.
    bool RunToEnd(engine::Routine routine, int maxFrames = 60) {
        const engine::RoutineHandle h = Coroutines::StartCoroutine(std::move(routine));
        return world.StepUntil([&] { return !Coroutines::IsRunning(h); }, maxFrames);
    }

    engine::World world;
    engine::Scene boot;
};

}  // namespace

TEST_F(SceneControllerTest, FirstLoadUnloadsNothingAndMakesTheLevelActive) {
    SceneController controller(boot);
    ASSERT_TRUE(RunToEnd(controller.LoadScene("Scenes/Level1")));
    EXPECT_TRUE(boot.IsLoaded());
    EXPECT_EQ(engine::SceneManager::GetActiveScene(), controller.LastScene());
    EXPECT_EQ(controller.LastScene().Name(), "Level1");
    EXPECT_EQ(engine::SceneManager::sceneCount(), 2);
}

TEST_F(SceneControllerTest, SecondLoadUnloadsTheFirstLevel) {
    SceneController controller(boot);
    ASSERT_TRUE(RunToEnd(controller.LoadScene("Scenes/Level1")));
    const engine::Scene first = controller.LastScene();
    ASSERT_TRUE(RunToEnd(controller.LoadScene("Scenes/Level2")));
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(controller.LastScene().Name(), "Level2");
    EXPECT_EQ(engine::SceneManager::sceneCount(), 2);
}

TEST_F(SceneControllerTest, UnloadLastSceneTwiceEndsAtOnceTheSecondTime) {
    SceneController controller(boot);
    ASSERT_TRUE(RunToEnd(controller.LoadScene("Scenes/Level1")));
    ASSERT_TRUE(RunToEnd(controller.UnloadLastScene()));
    EXPECT_EQ(engine::SceneManager::sceneCount(), 1);
    const engine::RoutineHandle again = Coroutines::StartCoroutine(controller.UnloadLastScene());
    EXPECT_FALSE(Coroutines::IsRunning(again));
    EXPECT_TRUE(boot.IsLoaded());
}

TEST_F(SceneControllerTest, NewSceneTwiceReplacesThePreviousEmptyScene) {
    SceneController controller(boot);
    ASSERT_TRUE(RunToEnd(controller.LoadNewScene("m_LevelDefinition")));
    const engine::Scene first = controller.LastScene();
    EXPECT_EQ(engine::SceneManager::GetActiveScene(), first);
    ASSERT_TRUE(RunToEnd(controller.LoadNewScene("m_LevelDefinition")));
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(controller.LastScene().Name(), "m_LevelDefinition");
    EXPECT_EQ(engine::SceneManager::sceneCount(), 2);
}

TEST_F(SceneControllerTest, EmptyNameFailsAtTheFirstStepAndTouchesNothing) {
    SceneController controller(boot);
    ASSERT_TRUE(RunToEnd(controller.LoadScene("Scenes/Level1")));
    engine::LogCapture capture;
    engine::Routine r = controller.LoadScene("");
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);  // made, not yet started
    RunToEnd(std::move(r));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "scene is invalid!"));
    EXPECT_TRUE(controller.LastScene().IsLoaded());
}

TEST_F(SceneControllerTest, MissingSceneFailsAndKeepsTheLastScene) {
    SceneController controller(boot);
    engine::LogCapture capture;
    RunToEnd(controller.LoadSceneAdditive("Scenes/Nowhere"));
    EXPECT_GE(capture.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(controller.LastScene(), boot);
}

TEST_F(SceneControllerTest, SlowUnloadStillLeavesOneLevelLoaded) {
    SceneController controller(boot);
    ASSERT_TRUE(RunToEnd(controller.LoadScene("Scenes/Level1")));
    engine::SceneManager::SetExtraLatencyFrames(10);
    ASSERT_TRUE(RunToEnd(controller.LoadScene("Scenes/Level2"), 120));
    EXPECT_EQ(controller.LastScene().Name(), "Level2");
    EXPECT_EQ(engine::SceneManager::sceneCount(), 2);
}
