// Checks the authored content as shipped: every resource and scene loads cleanly, every panel view has
// the controls its panel binds, and the interface fits the screens we support.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "flow/events/ConnectGameEvent.h"
#include "flow/events/LevelCompletedEvent.h"
#include "framework/utils/DeviceInfo.h"
#include "fx/BezierTween.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/TypeName.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteSheet.h"
#include "platform/ui/Text.h"
#include "ui/UIManager.h"
#include "ui/panels/LoadingPanel.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Rect;
using engine::ui::RectTransform;

// Turns the JSON found under the asset folders into GoogleTest cases, so a new resource or scene
// is tested without a line being added here. Each test builds its own World from the fixture's
// Config(), which pairs the real assets with a throwaway data folder, then loads content and reads
// the captured log for errors. The panel tests compare loaded templates with a hand-kept table of
// bindings. The Layout suite goes further: it instantiates the interface at several screen sizes,
// forces a layout pass and compares rectangles. Screen size and safe area are engine-wide state,
// so the fixture puts them back after each test.
const fs::path kAssets = CROWDBUS_ASSETS_DIR;

// Collects resource paths in the form the loaders take: no extension, forward slashes, relative to
// the folder, with the prefix in front. With the prefix "Scenes/", a file Loading.json directly in
// the folder becomes "Scenes/Loading". A missing folder gives an empty list instead of the
// exception the iterator would throw.
std::vector<std::string> JsonFilesUnder(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> paths;
    if (!fs::is_directory(folder)) return paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        fs::path relative = fs::relative(entry.path(), folder);
        // Called with no argument, this strips the last extension, so "UI/Main.json" becomes
        // "UI/Main" and "a.b.json" keeps its inner dot as "a.b".
        relative.replace_extension();
        paths.push_back(prefix + relative.generic_string());
    }
    // Directory iteration has no fixed order; sorting keeps the order of the generated tests the
    // same from one machine to the next.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so other characters
// become underscores: "UI/[UIManager]" turns into "UI__UIManager_". Two paths that differ only in
// replaced characters would collide, and GoogleTest refuses duplicate names within a suite.
std::string TestNameOf(const std::string& path) {
    std::string name;
    // isalnum is undefined for negative values, which a plain char can hold for bytes above 127;
    // hence the cast.
    for (const char c : path) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Each error goes on its own indented line, starting with a line break. With no errors the text is
// empty, so callers can append it to a failure message unconditionally.
std::string Errors(const engine::LogCapture& capture) {
    std::string text;
    for (const engine::LogEntry& e : capture.Entries())
        if (e.level == engine::LogLevel::Error) text += "\n  " + e.text;
    return text;
}

// Points the engine at the real assets and keeps everything it writes out of the home folder.
class ContentTest : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side out of each other's data. This is
    // done in the constructor and not in SetUp because Layout holds a World member that calls
    // Config() while the derived fixture is being constructed, when m_Data must already be set.
    ContentTest() {
        m_Data = fs::temp_directory_path() / ("crowdbus-content-" + std::to_string(::getpid()));
        fs::create_directories(m_Data);
    }
    engine::WorldConfig Config() const {
        engine::WorldConfig config;
        config.assetsDirectory = kAssets.string();
        config.dataDirectory = m_Data.string();
        return config;
    }
    // Runs after the World is gone, whether that was a local of the test body or a member of a
    // derived fixture, so the data folder is not removed while a World is still using it.
    ~ContentTest() override {
        // Layout changes both of these settings. Without the reset, a later test in the same
        // process would start with the size and safe area of whichever screen ran last.
        engine::Screen::SetSize(1080, 1920);
        engine::Screen::SetSafeArea({});
        // The overload taking an error code does not throw on a file system error, which matters
        // in a destructor. A folder that cannot be removed is simply left behind.
        std::error_code ignored;
        fs::remove_all(m_Data, ignored);
    }

private:
    // The name depends on the process alone, so tests in one process use the same path in turn,
    // each creating it and removing it again.
    fs::path m_Data;
};

// ---- every resource ----

class ResourceFile : public ContentTest, public ::testing::WithParamInterface<std::string> {};

// Tells the two kinds of resource apart: an object with a top-level "asset" key is an asset, and
// everything else is taken for a template. A file that is missing or malformed also answers false,
// so it goes to the template loader and is reported there as a failed load.
bool IsAssetFile(const std::string& resourcePath) {
    std::ifstream in(kAssets / "Resources" / (resourcePath + ".json"));
    // The last argument turns exceptions off. Bad JSON then yields a discarded value, for which
    // is_object() is false.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    return json.is_object() && json.contains("asset");
}

// Width and height from a PNG's header, or {0, 0} when the file is not a PNG.
std::array<std::uint32_t, 2> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Just enough bytes to reach the size: signature in 0 to 7, chunk length in 8 to 11, chunk
    // type in 12 to 15, width in 16 to 19 and height in 20 to 23.
    std::array<unsigned char, 24> head{};
    // A file shorter than 24 bytes fails the read and is reported as not being a PNG.
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return {0, 0};
    const std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(signature.begin(), signature.end(), head.begin())) return {0, 0};
    if (std::string(head.begin() + 12, head.begin() + 16) != "IHDR") return {0, 0};
    // PNG stores its integers with the highest byte first. Each byte is widened to 32 unsigned
    // bits before the shift, so a high first byte cannot run into a sign bit. The bytes 00 00 04
    // 38 give 4 * 256 + 56 = 1080.
    const auto be32 = [&](int at) {
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
               (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
    };
    return {be32(16), be32(20)};
}

// The rect holds x and y, then the width in z and the height in w: a region with x 100 and z 60
// needs a texture at least 160 pixels wide. An all-zero rect fits any size, which reduces the
// check to the texture existing and being a PNG. The ASSERTs leave this helper alone; the calling
// test carries on.
void ExpectRegionInTexture(const std::string& owner, const std::string& texture,
                           const engine::Vector4& rect) {
    const fs::path file = kAssets / texture;
    ASSERT_TRUE(fs::is_regular_file(file))
        << owner << " names the texture " << texture << ", which is not under " << kAssets;
    const auto [width, height] = PngSize(file);
    // PngSize signals an unreadable or foreign file with a zero width, so this has to come before
    // the bounds are compared.
    ASSERT_GT(width, 0u) << texture << " is not a PNG";
    EXPECT_LE(rect.x + rect.z, static_cast<float>(width))
        << owner << ": the region runs past the texture's width";
    EXPECT_LE(rect.y + rect.w, static_cast<float>(height))
        << owner << ": the region runs past the texture's height";
}

// What the loaded values break of the limits in their field tables (the loader refuses content past
// them; a default or a value made on load could still be out of range).
void CollectLimitProblems(const engine::Object& object, const std::string& where,
                          std::vector<std::string>& problems) {
    // Looks up the object's registered type and lets its field table judge the current values. An
    // object whose type is not registered is passed over without a problem being noted. Problems
    // are appended, so one list can gather the results of many calls.
    const engine::TypeInfo* type = engine::TypeRegistry::Instance().TypeOf(object);
    if (type == nullptr) return;
    for (const std::string& problem : engine::LimitProblems(type->Fields(), type->Owner(&object)))
        problems.push_back(where + " " + type->Name() + ": " + problem);
}

// Walks the template depth first, handing each component to the overload above and recursing into
// the children. The location grows by one name per level: for the resource "UI/Main" with a root
// "Main" and a child "Hud", components on the child are reported under "UI/Main/Main/Hud".
void CollectLimitProblems(const GameObject& object, const std::string& where,
                          std::vector<std::string>& problems) {
    for (const auto& component : object.Components())
        CollectLimitProblems(*component, where + "/" + object.Name(), problems);
    for (const auto& child : object.Children())
        CollectLimitProblems(*child, where + "/" + object.Name(), problems);
}

// Picks the loader by the file's own content, then applies the limit checks to whatever came back.
// The checks are mostly EXPECTs, so a single run can list several problems with one file.
TEST_P(ResourceFile, LoadsWithoutErrors) {
    const std::string path = GetParam();
    engine::World world(Config());
    engine::LogCapture capture;
    if (IsAssetFile(path)) {
        engine::Asset* asset = engine::Resources::LoadAsset(path);
        EXPECT_NE(asset, nullptr) << path << ".json did not load as an asset" << Errors(capture);
        std::vector<std::string> problems;
        if (asset != nullptr) CollectLimitProblems(*asset, path, problems);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        // A dynamic_cast of a null pointer gives null, so after a failed load this cast and the
        // two below it skip their checks without a guard of their own.
        if (const auto* sprite = dynamic_cast<const engine::ui::Sprite*>(asset))
            ExpectRegionInTexture(path, sprite->texture, sprite->rect);
        // A material may go without a texture, so an empty name is skipped. When there is one, the
        // zero region asks only for a readable PNG.
        if (const auto* material = dynamic_cast<const engine::Material*>(asset);
            material != nullptr && !material->texture.empty())
            ExpectRegionInTexture(path, material->texture, engine::Vector4(0.0f));
        // The sprites of a sheet share its one texture, so each frame's region is measured against
        // that file. The frame name is added to the path so a failure points at the entry to
        // correct.
        if (const auto* sheet = dynamic_cast<const engine::ui::SpriteSheet*>(asset)) {
            EXPECT_FALSE(sheet->sprites.empty()) << path << " has no sprites";
            for (const auto& frame : sheet->sprites)
                ExpectRegionInTexture(path + ":" + frame.name, sheet->texture, frame.rect);
        }
    } else {
        const GameObject* root = engine::Resources::LoadTemplate(path);
        EXPECT_NE(root, nullptr) << path << ".json did not load as a template" << Errors(capture);
        std::vector<std::string> problems;
        if (root != nullptr) CollectLimitProblems(*root, path, problems);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }
    // Checked in addition to the returned pointer, because a load can log an error and still hand
    // back an object.
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u) << path << ".json:" << Errors(capture);
}

// The prefix is empty because resource paths are given relative to the Resources folder; the scene
// suite needs its folder name in front.
INSTANTIATE_TEST_SUITE_P(Resources, ResourceFile,
                         ::testing::ValuesIn(JsonFilesUnder(kAssets / "Resources", "")),
                         [](const auto& info) { return TestNameOf(info.param); });

// ---- every scene ----

class SceneFile : public ContentTest, public ::testing::WithParamInterface<std::string> {};

// Loading is asynchronous, so the world is stepped until the operation reports that it is done or
// the limit passed to StepUntil runs out. Running out is fatal to the test, since a load still
// under way has no result to examine.
TEST_P(SceneFile, LoadsWithoutErrors) {
    const std::string path = GetParam();
    engine::World world(Config());
    engine::LogCapture capture;
    const engine::AsyncOperation load =
        engine::SceneManager::LoadSceneAsync(path, engine::LoadSceneMode::Additive);
    ASSERT_TRUE(world.StepUntil([&] { return load.IsDone(); }, 30)) << path << " never finished loading";
    EXPECT_FALSE(load.Failed()) << path << ".json failed to load" << Errors(capture);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u) << path << ".json:" << Errors(capture);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneFile,
                         ::testing::ValuesIn(JsonFilesUnder(kAssets / "Scenes", "Scenes/")),
                         [](const auto& info) { return TestNameOf(info.param); });

// ---- the controls each panel binds ----

enum class Control { Rect, Text, Button, Image, Fitter, Group, GameEvent, Box };

// A new Control value needs a case here and another in NameOf. Without a case it drops to the
// final return, and the binding would be reported as missing even when the component is there.
bool HasControl(const GameObject& object, Control control) {
    switch (control) {
        case Control::Rect:
            return object.GetComponent<RectTransform>() != nullptr;
        case Control::Text:
            return object.GetComponent<engine::ui::Text>() != nullptr;
        case Control::Button:
            return object.GetComponent<engine::ui::Button>() != nullptr;
        case Control::Image:
            return object.GetComponent<engine::ui::Image>() != nullptr;
        case Control::Fitter:
            return object.GetComponent<engine::ui::ContentSizeFitter>() != nullptr;
        case Control::Group:
            return object.GetComponent<engine::ui::CanvasGroup>() != nullptr;
        case Control::GameEvent:
            return object.GetComponent<ConnectGameEvent>() != nullptr;
        case Control::Box:
            return object.GetComponent<engine::BoxCollider>() != nullptr;
    }
    return false;
}

const char* NameOf(Control control) {
    switch (control) {
        case Control::Rect:
            return "RectTransform";
        case Control::Text:
            return "Text";
        case Control::Button:
            return "Button";
        case Control::Image:
            return "Image";
        case Control::Fitter:
            return "ContentSizeFitter";
        case Control::Group:
            return "CanvasGroup";
        case Control::GameEvent:
            return "ConnectGameEvent";
        case Control::Box:
            return "BoxCollider";
    }
    return "?";
}

// One lookup that a panel makes. The path is relative to the view's root and an empty path means
// the root itself. A path may appear several times with different controls, as "EarnedValue" does
// for its Text and its Rect.
struct Binding {
    std::string path;
    Control control;
};

struct PanelViewCase {
    std::string templatePath;
    std::vector<Binding> bindings;
};

// GoogleTest prints parameters through this operator, which it finds by argument-dependent lookup;
// that is why it sits in the same namespace as the struct. Without it a failure would show raw
// bytes in place of the template path.
std::ostream& operator<<(std::ostream& os, const PanelViewCase& v) {
    return os << v.templatePath;
}

// What the panel classes look up in their views, field by field.
const std::vector<PanelViewCase>& Views() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The table is written by hand: when a panel starts looking up another control,
    // that lookup goes unchecked until a row is added here.
    static const std::vector<PanelViewCase> views{
        {"UI/Bezier", {{"TempRect", Control::Rect}, {"BezierControlRect", Control::Rect}}},
        {"UI/Complete",
         {{"Background/TipTxt", Control::Text},
          {"EarnedValue", Control::Text},
          {"EarnedValue", Control::Rect},
          {"GetBtn", Control::Button},
          {"Shin", Control::Rect},
          {"", Control::GameEvent}}},
        {"UI/Fail",
         {{"Background/TipTxt", Control::Text}, {"AgainBtn", Control::Button}, {"FXParent", Control::Rect}}},
        {"UI/Main",
         {{"Hud/LevelTxt", Control::Text},
          {"Tip/TipRect", Control::Rect},
          {"Hud/MoneyBg/MoneyRect", Control::Rect},
          {"Hud/MoneyBg/MoneyCount", Control::Text}}},
        {"UI/Setting",
         {{"SettingBtn/VibratorBtn/VDisableImg", Control::Image},
          {"SettingBtn/VibratorBtn", Control::Button},
          {"SettingBtn/MusicBtn/MDisableImg", Control::Image},
          {"SettingBtn/MusicBtn", Control::Button},
          {"SettingBtn", Control::Button},
          {"SettingBtn/VibratorBtn", Control::Image},
          {"SettingBtn/MusicBtn", Control::Image}}},
        {"UI/Special", {{"Scroll View/Viewport/Content", Control::Rect}, {"CloseBtn", Control::Button}}},
        {"UI/Upgrade",
         {{"Buttons", Control::Rect},
          {"Buttons", Control::Fitter},
          {"Buttons", Control::Group},
          {"", Control::Rect}}},
        {"UI/UpgradeButton",
         {{"", Control::Button},
          {"", Control::Image},
          {"TopBg", Control::Image},
          {"Name", Control::Text},
          {"Level", Control::Text},
          {"Cost/Cost", Control::Text}}},
        {"UI/Guide",
         {{"Mask", Control::Image},
          {"Rigid", Control::Box},
          {"Dialog", Control::Rect},
          {"Dialog", Control::Group},
          {"Dialog/Bg", Control::Rect},
          {"Dialog/DialogContext", Control::Text}}},
    };
    return views;
}

// With no slash, find_last_of returns npos, and adding 1 wraps it to 0, so the whole string comes
// back. For "UI/Main" the slash is at 2 and the result starts at 3: "Main".
std::string LastPart(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// The empty path is answered here, without asking Find, because the bindings use it for the root.
// Null means that no child has that path.
GameObject* ChildAt(GameObject& root, const std::string& path) {
    if (path.empty()) return &root;
    engine::Transform* t = root.transform().Find(path);
    return t != nullptr ? &t->gameObject() : nullptr;
}

// The component T on the child at `path`, or null with a failure naming what is missing.
template <typename T>
T* ControlAt(GameObject& root, const std::string& path) {
    // A missing child and a missing component end in the same failure message. ADD_FAILURE is used
    // because a fatal ASSERT cannot appear in a function that returns a value, so the test goes on
    // and callers have to handle a null result.
    GameObject* child = ChildAt(root, path);
    T* control = child != nullptr ? child->GetComponent<T>() : nullptr;
    if (control == nullptr)
        ADD_FAILURE() << root.Name() << " has no " << engine::ShortTypeName<T>() << " at \"" << path << "\"";
    return control;
}

class PanelViews : public ContentTest, public ::testing::WithParamInterface<PanelViewCase> {};

// Examines the loaded template directly, without instantiating it. A missing child ends the test,
// as there is nothing to ask for a component, while a missing component is recorded and the
// remaining bindings are still checked.
TEST_P(PanelViews, HoldEveryBoundControl) {
    const PanelViewCase& view = GetParam();
    engine::World world(Config());
    engine::LogCapture capture;
    GameObject* root = engine::Resources::LoadTemplate(view.templatePath);
    ASSERT_NE(root, nullptr) << view.templatePath << Errors(capture);
    // Panels are registered under their view root's name followed by "Panel".
    EXPECT_EQ(root->Name(), LastPart(view.templatePath));
    for (const Binding& b : view.bindings) {
        GameObject* child = ChildAt(*root, b.path);
        ASSERT_NE(child, nullptr) << view.templatePath << " has no child at \"" << b.path << "\"";
        EXPECT_TRUE(HasControl(*child, b.control))
            << view.templatePath << " \"" << b.path << "\" has no " << NameOf(b.control);
    }
}

INSTANTIATE_TEST_SUITE_P(Bindings, PanelViews, ::testing::ValuesIn(Views()),
                         [](const auto& info) { return TestNameOf(info.param.templatePath); });

TEST_F(ContentTest, EveryRegisteredPanelHasAViewNamedForItsClass) {
    engine::World world(Config());
    const auto& panels = MOLVE::UIFramework::PanelRegistry::All();
    // With an empty registry the loop below would run zero times and the test would pass without
    // checking anything.
    ASSERT_FALSE(panels.empty());
    for (const auto& panel : panels) {
        const std::string& path = panel.attribute.Data().path;
        GameObject* root = engine::Resources::LoadTemplate(path);
        ASSERT_NE(root, nullptr) << panel.className << " wants the view \"" << path << "\"";
        // Ties three names together: a view whose root is called "Main" has to belong to a panel
        // class called "MainPanel". Renaming one side alone breaks the match.
        EXPECT_EQ(root->Name() + "Panel", panel.className) << path;
    }
}

TEST_F(ContentTest, InterfaceRootHasCanvasViewsBackgroundCameraAndEventSystem) {
    engine::World world(Config());
    GameObject* root = engine::Resources::LoadTemplate("UI/[UIManager]");
    ASSERT_NE(root, nullptr);
    auto* canvas = root->GetComponentInChildren<engine::ui::Canvas>(true);
    ASSERT_NE(canvas, nullptr);
    EXPECT_NE(canvas->transform().Find("Root/Views"), nullptr);
    EXPECT_NE(canvas->transform().Find("Root/Background"), nullptr);
    // Sizes elsewhere in these tests, such as the 264-unit upgrade button and the smallest
    // readable text, are in units of this reference resolution. Changing it means revisiting those
    // numbers.
    EXPECT_EQ(canvas->referenceResolution(), engine::Vector2(1080, 1920));
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight(), 0.5f);
    auto* camera = root->GetComponentInChildren<engine::Camera>(true);
    ASSERT_NE(camera, nullptr);
    // The level cameras are found by this tag; the interface camera must never be mistaken for one.
    EXPECT_FALSE(camera->gameObject().CompareTag("MainCamera"));
    EXPECT_NE(root->GetComponentInChildren<engine::ui::EventSystem>(true), nullptr);
}

TEST_F(ContentTest, PanelsFindTheContentTheirBehaviourNeeds) {
    engine::World world(Config());
    engine::LogCapture capture;

    GameObject* complete = engine::Resources::LoadTemplate("UI/Complete");
    ASSERT_NE(complete, nullptr);
    std::vector<engine::ParticleSystem*> confetti;
    // Passing false leaves out inactive objects, so confetti placed under a switched-off child
    // does not count.
    complete->GetComponentsInChildren(confetti, false);
    EXPECT_GE(confetti.size(), 1u) << "the complete view plays the particle systems of its active hierarchy";
    const auto* connect = complete->GetComponent<ConnectGameEvent>();
    ASSERT_NE(connect, nullptr);
    // Compares pointers and not contents: the view has to refer to the very object that the
    // resource path yields, not to an equal copy of it.
    EXPECT_EQ(connect->gameEvent.Get(), engine::Resources::LoadAsset("Events/Continue"));
    EXPECT_NE(dynamic_cast<Korvane::Gameplay::LevelCompletedEvent*>(connect->gameEvent.Get()), nullptr);
    const auto* reward = ControlAt<engine::ui::Text>(*complete, "EarnedValue");
    ASSERT_NE(reward, nullptr);
    ASSERT_NE(reward->spriteAsset(), nullptr) << "the reward label shows \"<sprite=0>\"";
    // The tag in the label asks for sprite 0, so having a sprite asset is not enough; that index
    // has to resolve as well.
    EXPECT_NE(reward->spriteAsset()->Get(0), nullptr);

    GameObject* fail = engine::Resources::LoadTemplate("UI/Fail");
    ASSERT_NE(fail, nullptr);
    const auto* effects = ControlAt<RectTransform>(*fail, "FXParent");
    ASSERT_NE(effects, nullptr);
    EXPECT_GE(effects->transform().ChildCount(), 2) << "the fail view picks one of its effects";

    GameObject* special = engine::Resources::LoadTemplate("UI/Special");
    ASSERT_NE(special, nullptr);
    const auto* list = ControlAt<RectTransform>(*special, "Scroll View/Viewport/Content");
    ASSERT_NE(list, nullptr);
    engine::Transform& content = list->transform();
    ASSERT_GE(content.ChildCount(), 1) << "the first child of the list is the button template";
    EXPECT_NE(content.GetChild(0)->gameObject().GetComponent<engine::ui::Button>(), nullptr);
    EXPECT_NE(content.GetChild(0)->gameObject().GetComponentInChildren<engine::ui::Text>(true), nullptr);

    // These three names serve twice: as sprite files here and as the names given to the upgrade
    // buttons in the Layout fixture, which builds its picture paths from them.
    for (const char* upgrade : {"Length", "Width", "Income"})
        EXPECT_NE(engine::Resources::Load<engine::ui::Sprite>(std::string("UI/Upgrade/") + upgrade), nullptr)
            << upgrade;

    GameObject* coin = engine::Resources::LoadTemplate("Prefabs/MoneyTween");
    ASSERT_NE(coin, nullptr);
    EXPECT_NE(coin->GetComponent<RectTransform>(), nullptr);
    EXPECT_NE(coin->GetComponent<engine::ui::Image>(), nullptr);
    EXPECT_NE(coin->GetComponent<BezierTween>(), nullptr);

    for (const char* event : {"Continue", "Win", "Lose", "Back", "Pause"})
        EXPECT_NE(
            engine::Resources::Load<Korvane::Gameplay::LevelCompletedEvent>(std::string("Events/") + event),
            nullptr)
            << event;
    // The capture was opened before the first load, so this covers errors from each of the views,
    // sprites and events loaded above.
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u) << Errors(capture);
}

// Loads the real scene and follows the panel's references to its bar, marker and text. Most steps
// are fatal because each later check dereferences what the one before it found.
TEST_F(ContentTest, LoadingSceneWiresItsBarAndMarker) {
    engine::World world(Config());
    const engine::AsyncOperation load = engine::SceneManager::LoadSceneAsync("Scenes/Loading");
    ASSERT_TRUE(world.StepUntil([&] { return load.IsDone(); }, 30));
    ASSERT_FALSE(load.Failed());
    const auto* panel = engine::FindObjectOfType<LoadingPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->loadingProgressText.Get(), nullptr);
    const engine::ui::Image* bar = panel->loadingProgressBar.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->type(), engine::ui::Image::Type::Filled);
    EXPECT_EQ(bar->fillMethod(), engine::ui::Image::FillMethod::Horizontal);
    const RectTransform* marker = panel->barImg.Get();
    ASSERT_NE(marker, nullptr);
    // The marker is placed at fill x width - width / 2 from its anchor, so it rides the bar only when it
    // is anchored at the centre of a parent as wide as the bar.
    const RectTransform& fill = bar->rectTransform();
    // With both anchors at the same point, the size delta is the width itself. With stretched
    // anchors it would only be the difference from the parent's width. The placement works out as
    // follows: on a bar 800 wide, a fill of 0.25 puts the marker at 200 - 400 = -200, a quarter of
    // the way along.
    EXPECT_EQ(fill.anchorMin(), fill.anchorMax()) << "the bar's width is read from its size delta";
    ASSERT_NE(marker->parentRect(), nullptr);
    EXPECT_FLOAT_EQ(marker->parentRect()->rect().width, fill.sizeDelta().x);
    EXPECT_EQ(marker->anchorMin(), engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(marker->anchorMax(), engine::Vector2(0.5f, 0.5f));
    // Equal widths alone would still allow the marker's parent to sit beside the bar, so the two
    // rectangles are also compared in position on the screen.
    EXPECT_EQ(fill.ScreenRect(), marker->parentRect()->ScreenRect());
}

// ---- layout on the screens we ship to ----

struct ScreenCase {
    // Used as it stands for the test name, so it has to keep to letters, digits and underscores.
    std::string name;
    int width;
    int height;
    // Empty: the whole screen is safe.
    Rect safeArea;
};

std::ostream& operator<<(std::ostream& os, const ScreenCase& s) {
    return os << s.name;
}
std::string Describe(const Rect& r) {
    std::ostringstream os;
    os << "[x " << r.x << ", y " << r.y << ", w " << r.width << ", h " << r.height << "]";
    return os.str();
}

// Tolerance for rounding in the layout. It widens what counts as inside and narrows what counts as
// overlapping, so edges that merely touch pass both tests.
constexpr float kSlack = 0.5f;

// Each edge of the inner rectangle may stick out by up to half a unit: a right edge at 1080.4 is
// still inside a screen 1080 wide, and one at 1080.6 is not.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.xMax() <= outer.xMax() + kSlack && inner.yMax() <= outer.yMax() + kSlack;
}

// Two rectangles overlap only if they do so on both axes by more than the slack. Spans of 0 to 100
// and 99.7 to 200 share 0.3 and count as apart, since 99.7 is not below 99.5.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.xMax() - kSlack && b.x < a.xMax() - kSlack && a.y < b.yMax() - kSlack &&
           b.y < a.yMax() - kSlack;
}

// The interface root with every panel view under it, as the panel manager builds it, plus the three
// upgrade buttons the upgrade panel adds at start-up.
class Layout : public ContentTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    // A fatal failure in here keeps the test body from running, so the tests can rely on the views
    // and buttons being in place.
    void SetUp() override {
        const ScreenCase& screen = GetParam();
        // The size and safe area are set before anything is instantiated, so the interface is laid
        // out for this screen from the start.
        engine::Screen::SetSize(screen.width, screen.height);
        engine::Screen::SetSafeArea(screen.safeArea);
        GameObject* rootTemplate = engine::Resources::LoadTemplate("UI/[UIManager]");
        ASSERT_NE(rootTemplate, nullptr);
        GameObject* root = engine::Instantiate(*rootTemplate);
        engine::ui::Canvas* canvas = root->GetComponentInChildren<engine::ui::Canvas>(true);
        ASSERT_NE(canvas, nullptr);
        engine::Transform* views = canvas->transform().Find("Root/Views");
        ASSERT_NE(views, nullptr);
        for (const char* path : {"UI/Bezier", "UI/Complete", "UI/Fail", "UI/Main", "UI/Setting", "UI/Special",
                                 "UI/Upgrade", "UI/Guide"}) {
            GameObject* viewTemplate = engine::Resources::LoadTemplate(path);
            ASSERT_NE(viewTemplate, nullptr) << path;
            GameObject* view = engine::Instantiate(*viewTemplate);
            view->transform().SetParent(views, false);
            // Stored under the last part of the path, so tests ask for "Main" and not "UI/Main".
            m_Views[LastPart(path)] = view;
        }
        GameObject* buttonTemplate = engine::Resources::LoadTemplate("UI/UpgradeButton");
        ASSERT_NE(buttonTemplate, nullptr);
        engine::Transform* row = View("Upgrade").transform().Find("Buttons");
        ASSERT_NE(row, nullptr);
        for (const char* id : {"Length", "Width", "Income"}) {
            GameObject* button = engine::Instantiate(*buttonTemplate, row, false);
            // The three buttons come from one template and would otherwise share its name.
            // Renaming them lets tests reach each one by path, as in "Buttons/Length".
            button->SetName(id);
            if (auto* picture = ControlAt<engine::ui::Image>(*button, "TopBg"))
                picture->SetSprite(std::string("UI/Upgrade/") + id);
        }
        // One frame followed by a forced layout, so rectangles are current when the test body
        // begins. A test that then changes text, position or active state has to force the layout
        // again before it measures.
        world.Step();
        engine::ui::Canvas::ForceUpdateCanvases();
    }

    // A name that SetUp did not store makes at() throw, which GoogleTest reports as a failure of
    // the test.
    GameObject& View(const std::string& name) { return *m_Views.at(name); }
    // Gives the rectangle in screen pixels. A missing control has already been recorded as a
    // failure by ControlAt, and the empty rectangle returned then merely lets the test continue.
    Rect RectOf(const std::string& view, const std::string& path) {
        const RectTransform* rect = ControlAt<RectTransform>(View(view), path);
        return rect != nullptr ? rect->ScreenRect() : Rect{};
    }
    Rect ScreenRect() const {
        return {0, 0, static_cast<float>(engine::Screen::width()),
                static_cast<float>(engine::Screen::height())};
    }
    // Changes the text but does not lay it out again, so callers can set several labels and then
    // force a single update.
    void SetText(const std::string& view, const std::string& path, const std::string& text) {
        if (auto* label = ControlAt<engine::ui::Text>(View(view), path)) label->SetText(text);
    }

    // Constructed after the base fixture has prepared the data folder and before SetUp
    // instantiates anything, then destroyed before the base destructor removes the folder.
    engine::World world{Config()};

private:
    std::map<std::string, GameObject*> m_Views;
};

// Looks at the view's own rectangle and its direct children, not at deeper levels. The bound here
// is the whole screen; the stricter safe area is applied to the HUD and the upgrade row in their
// own tests.
TEST_P(Layout, TopLevelControlsOfEveryViewAreOnScreen) {
    for (const char* name :
         {"Bezier", "Complete", "Fail", "Main", "Setting", "Special", "Upgrade", "Guide"}) {
        engine::Transform& view = View(name).transform();
        const auto* viewRect = View(name).GetComponent<RectTransform>();
        ASSERT_NE(viewRect, nullptr) << name;
        EXPECT_TRUE(Inside(viewRect->ScreenRect(), ScreenRect())) << name;
        for (int i = 0; i < view.ChildCount(); ++i) {
            GameObject& control = view.GetChild(i)->gameObject();
            // Inactive children are not drawn, so their placement is not held against the view.
            if (!control.ActiveInHierarchy()) continue;
            const auto* rect = control.GetComponent<RectTransform>();
            ASSERT_NE(rect, nullptr) << name << "/" << control.Name() << " is not an interface element";
            const Rect r = rect->ScreenRect();
            // A collapsed control with no width could pass the bounds check below without being
            // visible.
            EXPECT_GT(r.width, 0.0f) << name << "/" << control.Name();
            EXPECT_TRUE(Inside(r, ScreenRect())) << name << "/" << control.Name() << " at " << Describe(r);
        }
    }
}

TEST_P(Layout, HudStaysInTheSafeAreaWithTheSettingButtonsOut) {
    GameObject& setting = View("Setting");
    for (const char* out : {"SettingBtn/VibratorBtn", "SettingBtn/MusicBtn"}) {
        GameObject* button = ChildAt(setting, out);
        ASSERT_NE(button, nullptr) << out;
        // Switched on directly, without running the panel, so that the gear and both of its
        // buttons are measured in the opened state.
        button->SetActive(true);
    }
    engine::ui::Canvas::ForceUpdateCanvases();
    const Rect safe = engine::Screen::safeArea();
    const std::vector<std::pair<std::string, std::string>> hud{{"Main", "Hud/LevelBg"},
                                                               {"Main", "Hud/MoneyBg"},
                                                               {"Main", "Tip/TipRect"},
                                                               {"Setting", "SettingBtn"},
                                                               {"Setting", "SettingBtn/VibratorBtn"},
                                                               {"Setting", "SettingBtn/MusicBtn"}};
    for (const auto& [view, path] : hud) EXPECT_TRUE(Inside(RectOf(view, path), safe)) << view << "/" << path;
    // Always on screen together, so none may cover another.
    for (std::size_t i = 0; i < hud.size(); ++i) {
        for (std::size_t j = i + 1; j < hud.size(); ++j) {
            // rfind with position 0 tests whether the path starts with "SettingBtn". The gear and
            // the two buttons nested under it are not compared here, which drops 3 of the 15 pairs
            // and leaves 12; the two buttons are compared with each other at the end.
            const bool sameGroup =
                hud[i].second.rfind("SettingBtn", 0) == 0 && hud[j].second.rfind("SettingBtn", 0) == 0;
            if (sameGroup) continue;
            EXPECT_FALSE(Overlap(RectOf(hud[i].first, hud[i].second), RectOf(hud[j].first, hud[j].second)))
                << hud[i].second << " " << Describe(RectOf(hud[i].first, hud[i].second)) << " and "
                << hud[j].second << " " << Describe(RectOf(hud[j].first, hud[j].second));
        }
    }
    // The label is left out of the list above because it is meant to lie on the pill and would
    // count as overlapping it.
    EXPECT_TRUE(Inside(RectOf("Main", "Hud/LevelTxt"), RectOf("Main", "Hud/LevelBg")))
        << "the level number sits on its pill";
    // The two buttons slide out one below the other.
    EXPECT_FALSE(
        Overlap(RectOf("Setting", "SettingBtn/VibratorBtn"), RectOf("Setting", "SettingBtn/MusicBtn")));
}

TEST_P(Layout, UpgradeRowFitsTheLowerThirdAndTheLiftedHintClearsIt) {
    const Rect row = RectOf("Upgrade", "Buttons");
    const auto* canvas = View("Upgrade").GetComponentInParent<engine::ui::Canvas>();
    ASSERT_NE(canvas, nullptr);
    const float scale = canvas->scaleFactor();
    // Three buttons of 264 canvas units, turned into screen pixels by the canvas scale, with one
    // pixel allowed for rounding. At a scale of 1 the row has to be at least 791 wide.
    EXPECT_GE(row.width, 3 * 264 * scale - 1) << "the row did not lay out its three buttons";
    EXPECT_TRUE(Inside(row, engine::Screen::safeArea())) << "clear of the home bar: " << Describe(row);
    // Below a third of the screen height touches are left to the upgrade buttons; above it they start the
    // bus, even on a button greyed out for want of money. The game splits touches at a whole-pixel
    // third too.
    const int third = engine::Screen::height() / 3;
    EXPECT_LE(row.yMax(), static_cast<float>(third)) << Describe(row);
    for (const char* id : {"Length", "Width", "Income"})
        EXPECT_TRUE(Inside(RectOf("Upgrade", std::string("Buttons/") + id), row)) << id;

    const auto device = DeviceInfo::DeviceFor(engine::Screen::width(), engine::Screen::height());
    const bool tall = device == DeviceInfo::DeviceType::iPad || device == DeviceInfo::DeviceType::Ads;
    // The hint is raised by 250 units, shrunk in proportion to 1334 over the screen height for the
    // two device types tested above. At a height of 2048 the shrunk value would be about 162.8.
    const float lift = 250.0f * (tall ? 1334.0f / static_cast<float>(engine::Screen::height()) : 1.0f);
    auto* hint = ControlAt<RectTransform>(View("Main"), "Tip/TipRect");
    ASSERT_NE(hint, nullptr);
    // Puts the hint straight at its raised position instead of playing the movement, so the forced
    // layout below measures where it ends up.
    hint->SetAnchoredPosition({0, lift});
    engine::ui::Canvas::ForceUpdateCanvases();
    const Rect tip = RectOf("Main", "Tip/TipRect");
    EXPECT_FALSE(Overlap(tip, row)) << "hint " << Describe(tip) << " row " << Describe(row);
    EXPECT_TRUE(Inside(tip, engine::Screen::safeArea())) << Describe(tip);
}

TEST_P(Layout, OverlaysLeaveTheHudUncovered) {
    // The main view and the gear draw above the complete and fail views, which are shown over them.
    const std::vector<std::pair<std::string, std::string>> hud{{"Main", "Hud/LevelBg"},
                                                               {"Main", "Hud/LevelTxt"},
                                                               {"Main", "Hud/MoneyBg"},
                                                               {"Setting", "SettingBtn"}};
    const std::vector<std::pair<std::string, std::vector<std::string>>> overlays{
        {"Complete", {"Background", "EarnedValue", "GetBtn"}},
        {"Fail", {"Background", "FXParent", "AgainBtn"}}};
    // Each overlay control is compared with the HUD and with the later controls of its own view.
    // The two overlays are not compared with each other.
    for (const auto& [view, controls] : overlays) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Rect r = RectOf(view, controls[i]);
            for (const auto& [hudView, hudPath] : hud)
                EXPECT_FALSE(Overlap(r, RectOf(hudView, hudPath)))
                    << view << "/" << controls[i] << " under " << hudPath;
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(Overlap(r, RectOf(view, controls[j])))
                    << view << ": " << controls[i] << " and " << controls[j];
        }
    }
}

TEST_P(Layout, LabelsFitTheirLongestValues) {
    // The limits below are compared with measured text, so the test stops here when the font is
    // missing instead of judging meaningless sizes.
    ASSERT_NE(engine::ui::Font::Default(engine::ui::FontStyle::Bold), nullptr)
        << "fonts-dejavu-core is needed";
    // Long sample values replace the authored text, since a label that fits a short placeholder
    // could still overflow during play.
    SetText("Main", "Hud/LevelTxt", "Level 999");
    SetText("Main", "Hud/MoneyBg/MoneyCount", "9999999");
    SetText("Complete", "EarnedValue", "+   <sprite=0>9999");
    for (const char* id : {"Length", "Width", "Income"}) {
        SetText("Upgrade", std::string("Buttons/") + id + "/Name", id);
        SetText("Upgrade", std::string("Buttons/") + id + "/Level", "Level 40");
        SetText("Upgrade", std::string("Buttons/") + id + "/Cost/Cost", "999999");
    }
    SetText("Special", "Scroll View/Viewport/Content/ActionBtn/Label", "GetMoney");
    engine::ui::Canvas::ForceUpdateCanvases();
    for (const char* name : {"Complete", "Fail", "Main", "Setting", "Special", "Upgrade"}) {
        std::vector<engine::ui::Text*> labels;
        // Passing true brings in labels on inactive objects too, so text that is hidden at first
        // is also measured.
        View(name).GetComponentsInChildren(labels, true);
        for (const engine::ui::Text* label : labels) {
            if (label->text().empty()) continue;
            // The label's own rectangle, not its rectangle on the screen, is set against the size
            // of the laid-out text, which keeps the canvas scale out of the comparison.
            const Rect area = label->rectTransform().rect();
            const engine::ui::TextLayout& laid = label->textLayout();
            EXPECT_LE(laid.width, area.width + kSlack) << name << ": \"" << label->text() << "\" is too wide";
            EXPECT_LE(laid.height, area.height + kSlack)
                << name << ": \"" << label->text() << "\" is too tall";
        }
    }
    const auto* reward = ControlAt<engine::ui::Text>(View("Complete"), "EarnedValue");
    ASSERT_NE(reward, nullptr);
    const auto& glyphs = reward->textLayout().glyphs;
    // Looks for a glyph that carries sprite 0, which shows that the tag in the text was turned
    // into a picture and not laid out as plain characters.
    EXPECT_TRUE(std::any_of(glyphs.begin(), glyphs.end(), [](const auto& g) { return g.spriteIndex == 0; }))
        << "the reward label shows no coin";
}

TEST_P(Layout, EachUpgradeButtonsPartsSitApartInsideIt) {
    for (const char* id : {"Length", "Width", "Income"}) {
        SetText("Upgrade", std::string("Buttons/") + id + "/Level", "Level 40");
        SetText("Upgrade", std::string("Buttons/") + id + "/Cost/Cost", "999999");
    }
    engine::ui::Canvas::ForceUpdateCanvases();
    const std::vector<std::string> parts{"Name", "TopBg", "Level", "Cost"};
    for (const char* id : {"Length", "Width", "Income"}) {
        const std::string button = std::string("Buttons/") + id;
        const Rect outer = RectOf("Upgrade", button);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Rect r = RectOf("Upgrade", button + "/" + parts[i]);
            // An empty part would pass the containment check and could not overlap anything, so a
            // real area is required first.
            EXPECT_GT(r.width * r.height, 0.0f) << id << "/" << parts[i];
            EXPECT_TRUE(Inside(r, outer))
                << id << "/" << parts[i] << " " << Describe(r) << " outside " << Describe(outer);
            // Starting at i + 1 compares each pair once: four parts make six pairs per button.
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(Overlap(r, RectOf("Upgrade", button + "/" + parts[j])))
                    << id << ": " << parts[i] << " and " << parts[j];
        }
        // The coin and the price share the price pill without covering each other.
        EXPECT_FALSE(
            Overlap(RectOf("Upgrade", button + "/Cost/Coin"), RectOf("Upgrade", button + "/Cost/Cost")))
            << id;
    }
}

// Sizes in canvas units as drawn (after auto-sizing), with the longest values in place: each view's
// headline is its biggest text, details are smaller, and nothing is too small to read on a phone.
TEST_P(Layout, TextSizesRankTheHeadlineAboveTheDetails) {
    SetText("Main", "Hud/LevelTxt", "Level 999");
    SetText("Main", "Hud/MoneyBg/MoneyCount", "9999999");
    SetText("Complete", "EarnedValue", "+   <sprite=0>9999");
    for (const char* id : {"Length", "Width", "Income"}) {
        SetText("Upgrade", std::string("Buttons/") + id + "/Level", "Level 40");
        SetText("Upgrade", std::string("Buttons/") + id + "/Cost/Cost", "999999");
    }
    engine::ui::Canvas::ForceUpdateCanvases();
    // Reads the size the text was finally drawn at, so the layout has to be forced beforehand. A
    // missing label gives 0, which the comparison below then rejects.
    const auto size = [&](const std::string& view, const std::string& path) {
        const auto* label = ControlAt<engine::ui::Text>(View(view), path);
        return label != nullptr ? label->resolvedFontSize() : 0.0f;
    };
    // Both paths belong to the same view; sizes are not ranked across views.
    struct Rank {
        std::string view, bigger, smaller;
    };
    std::vector<Rank> ranks{
        {"Main", "Hud/LevelTxt", "Hud/MoneyBg/MoneyCount"},
        {"Main", "Hud/LevelTxt", "Tip/TipRect/Label"},
        {"Complete", "EarnedValue", "Background/TipTxt"},
        {"Complete", "Background/TipTxt", "GetBtn/Label"},
        {"Fail", "Background/TipTxt", "AgainBtn/Label"},
        {"Special", "Scroll View/Title", "Scroll View/Viewport/Content/ActionBtn/Label"},
    };
    for (const char* id : {"Length", "Width", "Income"}) {
        const std::string b = std::string("Buttons/") + id;
        // The name and the price each have to be bigger than the level, but no order is asked
        // between those two.
        ranks.push_back({"Upgrade", b + "/Name", b + "/Level"});
        ranks.push_back({"Upgrade", b + "/Cost/Cost", b + "/Level"});
    }
    for (const Rank& r : ranks) {
        const float big = size(r.view, r.bigger), small = size(r.view, r.smaller);
        // A size of 0 would make the comparison below pass for any headline, so the smaller label
        // has to have a real size.
        EXPECT_GT(small, 0.0f) << r.view << "/" << r.smaller;
        EXPECT_GT(big, small) << r.view << ": " << r.bigger << " (" << big << ") over " << r.smaller << " ("
                              << small << ")";
    }
    constexpr float kSmallestReadable = 28.0f;  // canvas units of the 1080-wide reference
    for (const char* name : {"Complete", "Fail", "Main", "Setting", "Special", "Upgrade"}) {
        std::vector<engine::ui::Text*> labels;
        View(name).GetComponentsInChildren(labels, true);
        for (const engine::ui::Text* label : labels) {
            if (label->text().empty()) continue;
            EXPECT_GE(label->resolvedFontSize(), kSmallestReadable)
                << name << ": \"" << label->text() << "\"";
        }
    }
}

// The debug panel is a modal sheet: it draws, and takes touches, above the upgrade row that is
// created after it.
TEST_P(Layout, TheDebugPanelCoversTheUpgradeRow) {
    // The touch test goes through the event system that came with the instantiated interface root,
    // so stacking is judged by the same raycast that reports hits for a point.
    engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    ASSERT_NE(events, nullptr);
    for (const char* id : {"Length", "Width", "Income"}) {
        const Rect r = RectOf("Upgrade", std::string("Buttons/") + id);
        std::vector<engine::ui::RaycastResult> hits;
        // Aims at the middle of the button: with x 100 and a width of 264 the ray goes through x =
        // 232.
        events->RaycastAll({r.x + r.width / 2, r.y + r.height / 2}, hits);
        ASSERT_FALSE(hits.empty()) << id;
        const GameObject* top = hits.front().gameObject.Get();
        ASSERT_NE(top, nullptr);
        // The first hit is the topmost one. Any element within the debug view will do, as it is
        // enough that the upgrade button is not the one in front.
        EXPECT_TRUE(top->transform().IsChildOf(View("Special").transform()))
            << id << ": " << top->Name() << " is on top";
    }
}

// A plain phone, a tall phone with a notch and a home bar, a 3:4 tablet.
INSTANTIATE_TEST_SUITE_P(
    Screens, Layout,
    ::testing::Values(ScreenCase{"Phone1080x1920", 1080, 1920, {}},
                      ScreenCase{"Notched1080x2340", 1080, 2340, {0, 102, 1080, 2340 - 102 - 132}},
                      ScreenCase{"Tablet1536x2048", 1536, 2048, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
