/*
 * Checks that one registration call fills the type registry and the panel list, and that repeating
 * it, or adding a known panel again, changes neither. Both registries are shared by the whole
 * process, so each test makes the call itself and does not depend on which test ran first. The
 * tests take the contents before and after a step and compare them.
 */
#include "flow/boot/RegisterAllTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/RectTransform.h"
#include "runner/PlayerController.h"
#include "ui/UIManager.h"
#include "ui/panels/MainPanel.h"

namespace {

using engine::TypeInfo;
using engine::TypeRegistry;
using MOLVE::UIFramework::PanelRegistration;
using MOLVE::UIFramework::PanelRegistry;

// Maps each name to the address of its entry. Comparing two snapshots therefore also notices an
// entry that was replaced by an equal one under the same name.
std::map<std::string, const TypeInfo*> Snapshot() {
    std::map<std::string, const TypeInfo*> out;
    for (const TypeInfo* type : TypeRegistry::Instance().All()) out[type->Name()] = type;
    return out;
}

// Keeps the order of the list, so a duplicate, a lost row or a changed order makes two results
// differ.
std::vector<std::string> PanelNames() {
    std::vector<std::string> names;
    for (const PanelRegistration& r : PanelRegistry::All()) names.push_back(r.className);
    return names;
}

TEST(RegisterAllTypes, FillsEveryLayersTypesAndThePanelsAndMarksTheRegistryFilled) {
    crowdbus::RegisterAllTypes();
    const TypeRegistry& registry = TypeRegistry::Instance();
    EXPECT_TRUE(registry.Filled());
    // One type from each layer's lists, found by content name and by class.
    const struct {
        const char* name;
        const TypeInfo* byClass;
    } cases[] = {
        {"engine::Transform", registry.Of<engine::Transform>()},
        {"engine::BoxCollider", registry.Of<engine::BoxCollider>()},
        {"engine::ui::RectTransform", registry.Of<engine::ui::RectTransform>()},
        {"Korvane::Runner::PlayerController", registry.Of<Korvane::Runner::PlayerController>()},
    };
    for (const auto& c : cases) {
        const TypeInfo* byName = registry.Find(c.name);
        // Must come before the comparison: if both lookups failed, two null pointers would count
        // as equal.
        ASSERT_NE(byName, nullptr) << c.name;
        EXPECT_EQ(byName, c.byClass) << c.name;
    }
    const std::vector<std::string> panels = PanelNames();
    EXPECT_NE(std::find(panels.begin(), panels.end(), "MainPanel"), panels.end());
}

TEST(RegisterAllTypes, ASecondCallChangesNothingAndLogsNothing) {
    crowdbus::RegisterAllTypes();
    const auto types = Snapshot();
    const auto panels = PanelNames();
    // Opened after the first call, which may log while it fills the registries. Only the repeated
    // call has to be silent.
    engine::LogCapture capture;
    crowdbus::RegisterAllTypes();
    EXPECT_EQ(Snapshot(), types) << "the same entries, not copies";
    EXPECT_EQ(PanelNames(), panels);
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(PanelRegistry, AClassAddedAgainKeepsItsFirstRow) {
    crowdbus::RegisterAllTypes();
    const auto before = PanelNames();
    const auto first = std::find_if(PanelRegistry::All().begin(), PanelRegistry::All().end(),
                                    [](const PanelRegistration& r) { return r.className == "MainPanel"; });
    ASSERT_NE(first, PanelRegistry::All().end());
    // Copied before the list is changed, so the check at the end does not depend on the iterator
    // surviving Add.
    const int order = first->order;
    PanelRegistration again = MOLVE::UIFramework::PanelEntry<MOLVE::UIFramework::MainPanel>::Make();
    // Makes the second row differ from the first. With equal orders, a row that had been
    // overwritten would look the same as one that was kept.
    again.order = order + 100;
    PanelRegistry::Add(std::move(again));
    EXPECT_EQ(PanelNames(), before);
    for (const PanelRegistration& r : PanelRegistry::All()) {
        if (r.className == "MainPanel") {
            EXPECT_EQ(r.order, order);
        }
    }
}

}  // namespace
