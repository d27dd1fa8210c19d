/*
 * Checks the order of the panel registry and the life cycle of the panel manager around its
 * initialization. The first test reads the registry alone. The second makes a world first, then
 * asks the manager for a panel, queues an action, initializes, and queues another, so each answer
 * depends on the step before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "ui/UIManager.h"
#include "ui/panels/MainPanel.h"

using namespace MOLVE::UIFramework;

TEST(PanelRegistry, CreationOrderIsTheRegistrysOrder) {
    std::vector<std::string> names;
    for (const PanelRegistration& r : PanelRegistry::All()) names.push_back(r.className);
    EXPECT_EQ(names,
              (std::vector<std::string>{"BezierPanel", "CompletePanel", "FailPanel", "MainPanel",
                                        "SettingPanel", "SpecialPanel", "UpgradePanel", "GuidePanel"}));
    // The two names must agree, so a panel can be found by either one.
    for (const PanelRegistration& r : PanelRegistry::All()) EXPECT_EQ(r.attribute.Data().name, r.className);
}

// The panel manager lives in the test's world.
TEST(UIManager, BeforeInitializeNothingIsFoundAndAfterInitActionsWait) {
    engine::World world;
    engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
    UIManager* ui = UIManager::Instance();
    EXPECT_FALSE(ui->IsInited());
    engine::LogCapture capture;
    EXPECT_EQ(ui->Get<MainPanel>(), nullptr);
    EXPECT_TRUE(capture.Contains("<color=#FF0000>UI dont contains MainPanel</color>"));

    int ranAfterInit = 0;
    bool sawInited = false;
    // The counter separates waiting from running at once: it is still 0 after this call and 1
    // after Initialize, when the action can already get a panel.
    ui->RegistAfterUIIInitAction([&] {
        ++ranAfterInit;
        sawInited = UIManager::Instance()->IsInited() && UIManager::Instance()->Get<MainPanel>() != nullptr;
    });
    EXPECT_EQ(ranAfterInit, 0);
    ui->Initialize();
    EXPECT_EQ(ranAfterInit, 1);
    EXPECT_TRUE(sawInited);
    int ranAtOnce = 0;
    ui->RegistAfterUIIInitAction([&] { ++ranAtOnce; });
    EXPECT_EQ(ranAtOnce, 1);

    // Drops the message from the failed lookup above, which would otherwise make the empty check
    // fail.
    capture.Clear();
    struct NotAPanel {};
    ui->Destory<NotAPanel>();  // not registered: nothing happens, nothing is logged
    EXPECT_TRUE(capture.Entries().empty());
}
