// The shipped tutorial file against the shipped content: every step's values make sense and every
// target names something a template or a scene can put on the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "guide/GuideLoader.h"
#include "guide/GuideManager.h"
#include "guide/IGuide.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"

namespace {

namespace fs = std::filesystem;
using MOLVE::Manager::GuideCompleteType;
using MOLVE::Manager::GuideInfo;

const fs::path kAssets = CROWDBUS_ASSETS_DIR;
// The upgrade row's buttons are made at run time and take their upgrade's name.
const std::vector<std::string> kUpgradeButtons{"Length", "Width", "Income"};

// Every object a template can put into a scene: roots under their own name and as a copy
// ("Name(Clone)"), children under theirs.
struct Provided {
    // Templates in load order, each parent ahead of its children; Find tries them in this order
    // and the first match wins. The pointers are borrowed, so the loaded templates must outlive
    // this struct.
    std::vector<const engine::GameObject*> nodes;
    std::set<std::string> names;

    // Walks the tree depth first. Only the object handed in from outside counts as a root; the
    // recursion passes false for everything below it.
    void Add(const engine::GameObject& object, bool root) {
        nodes.push_back(&object);
        names.insert(object.Name());
        if (root) names.insert(object.Name() + "(Clone)");
        for (const auto& child : object.Children()) Add(*child, false);
    }

    // The first name is provided and the rest of the path is found under some object of that name
    // (an upgrade button stands for the button template).
    const engine::GameObject* Find(const std::string& path) const {
        // Splits at the first slash: "Upgrade/Buttons/Width" gives first "Upgrade" and rest
        // "Buttons/Width". A path without a slash leaves rest empty.
        const std::size_t slash = path.find('/');
        const std::string first = path.substr(0, slash);
        const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
        for (const engine::GameObject* node : nodes) {
            // Several templates may hold an object of the same name, so a node whose name fits but
            // whose children do not is passed over and the search goes on.
            if (node->Name() != first && node->Name() + "(Clone)" != first) continue;
            if (rest.empty()) return node;
            if (const engine::Transform* at = node->transform().Find(rest)) return &at->gameObject();
            // A path ending in a button made at run time: the row it is made under must exist.
            const std::size_t last = rest.find_last_of('/');
            // With rest "Buttons/Width" the leaf is "Width" and the parent "Buttons". With rest
            // "Width" the parent is empty and the node itself is the row.
            const std::string leaf = last == std::string::npos ? rest : rest.substr(last + 1);
            const std::string parent = last == std::string::npos ? "" : rest.substr(0, last);
            const bool button =
                std::find(kUpgradeButtons.begin(), kUpgradeButtons.end(), leaf) != kUpgradeButtons.end();
            // Returning the template, not the row, lets callers inspect the components of the
            // button itself.
            if (button && (parent.empty() || node->transform().Find(parent) != nullptr))
                return ButtonTemplate();
        }
        return nullptr;
    }
    const engine::GameObject* ButtonTemplate() const {
        // A null from this load passes through Find and reads there as a path nothing provides.
        return engine::Resources::Load<engine::GameObject>("UI/UpgradeButton");
    }
};

class GuideContent : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the loop, whose loads go by resource path and not by file path.
        engine::Paths::SetAssetsDirectory(kAssets.string());
        for (const auto& entry : fs::recursive_directory_iterator(kAssets / "Resources")) {
            if (entry.path().extension() != ".json") continue;
            // Resource paths are relative to Resources and carry no extension:
            // Resources/UI/UpgradeButton.json is loaded as "UI/UpgradeButton".
            std::string path =
                fs::relative(entry.path(), kAssets / "Resources").replace_extension().generic_string();
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A plain text search made before loading: a file that mentions "asset" but not
            // "components" is taken for data rather than an object tree and is skipped. A file
            // with both is still loaded.
            if (text.find("\"asset\"") != std::string::npos &&
                text.find("\"components\"") == std::string::npos)
                continue;
            if (const auto* root = engine::Resources::Load<engine::GameObject>(path))
                provided.Add(*root, true);
        }
        // With no templates every target would be reported as missing; stopping here names the
        // cause once.
        ASSERT_FALSE(provided.nodes.empty());
        // Opened after the templates are loaded, so the count below covers reading the tutorial
        // and nothing logged by the walk above.
        engine::LogCapture log;
        steps =
            MOLVE::Manager::GuideLoader::LoadFile((kAssets / "StreamingAssets" / "GuideXML.xml").string());
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u)
            << (log.Entries().empty() ? "" : log.Entries().front().text);
    }
    // The directory is set through a static call and would outlast the fixture, so it is replaced
    // after each test.
    void TearDown() override { engine::Paths::SetAssetsDirectory(""); }

    // Declared first, so it exists before SetUp loads anything and is destroyed after the two
    // members below.
    engine::World world;
    Provided provided;
    std::vector<GuideInfo> steps;
};

// IGuide is an interface beside the component type, hence the dynamic_cast. Only the object's own
// components count, not those of its children.
bool CarriesIGuide(const engine::GameObject& object) {
    for (const auto& component : object.Components())
        if (dynamic_cast<const MOLVE::Manager::IGuide*>(component.get()) != nullptr) return true;
    return false;
}

TEST_F(GuideContent, TheShippedTutorialTeachesFromTheFirstTapToTheFirstUpgrade) {
    // Fatal, because front() below needs at least one step.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_TRUE(steps.front().IsUIWorld()) << "it opens with a tap";
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const GuideInfo& s) { return !s.IsUIWorld(); }))
        << "a step in the world";
    // Both flags must be set on the same step; two steps with one flag each would not do.
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const GuideInfo& s) {
        return s.isShowBg && s.controlByIGuide;
    })) << "a spotlit step that waits for its target";
}

TEST_F(GuideContent, EveryStepsValuesFitItsKind) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const GuideInfo& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " (ID " + std::to_string(s.ID) + ")");
        EXPECT_TRUE(s.completeType == GuideCompleteType::UIWorld ||
                    s.completeType == GuideCompleteType::TDWorld);
        if (!s.IsUIWorld()) {
            EXPECT_GT(s.reachDistance, 0.0f) << "a 3D step the bus can reach";
            EXPECT_FALSE(s.arrowTargetPath.empty()) << "a 3D step points somewhere";
            EXPECT_FALSE(s.isShowBg) << "only interface steps darken the screen";
        }
        // controlByIGuide needs a path as well, since the deciding component is looked up on the
        // target.
        if (s.isShowBg || s.controlByIGuide) {
            EXPECT_FALSE(s.arrowTargetPath.empty()) << "a spotlight needs a target";
        }
        if (s.dialogDirection != MOLVE::Manager::GuideDialogDirection::None) {
            EXPECT_FALSE(s.dialog.empty());
        }
    }
}

TEST_F(GuideContent, EveryTargetIsSomethingTheContentCanProvide) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const GuideInfo& s = steps[i];
        // A step may go without a target; the kinds that need one are held to it in
        // EveryStepsValuesFitItsKind.
        if (s.arrowTargetPath.empty()) continue;
        SCOPED_TRACE("step " + std::to_string(i) + ": \"" + s.arrowTargetPath + "\"");
        const engine::GameObject* target = provided.Find(s.arrowTargetPath);
        // Fatal, since the checks below dereference the target; the steps after a missing one are
        // then not looked at.
        ASSERT_NE(target, nullptr) << "no template or scene provides it";
        if (s.controlByIGuide) {
            EXPECT_TRUE(CarriesIGuide(*target)) << "its target decides, so it must carry an IGuide";
        }
        if (s.isShowBg) {
            EXPECT_NE(target->GetComponent<engine::ui::RectTransform>(), nullptr)
                << "a spotlight needs a rectangle";
        }
    }
}

TEST_F(GuideContent, TheCheckRefusesATargetNothingProvides) {
    EXPECT_EQ(provided.Find("NoSuchObject"), nullptr);
    // "Length" is a run-time button name, but the row "NoRow" does not exist, so the button rule
    // must not accept it.
    EXPECT_EQ(provided.Find("Upgrade/NoRow/Length"), nullptr);
    EXPECT_NE(provided.Find("PassengerGroup(Clone)"), nullptr);
    EXPECT_NE(provided.Find("Upgrade/Buttons/Width"), nullptr);
}

}  // namespace
