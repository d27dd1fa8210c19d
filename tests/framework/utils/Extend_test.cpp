#include <gtest/gtest.h>

#include "framework/utils/CameraExtend.h"
#include "framework/utils/DeviceInfo.h"
#include "framework/utils/Extend.h"
#include "framework/utils/InputHelp.h"
#include "framework/utils/Layer.h"
#include "platform/core/Fields.h"
#include "platform/core/Screen.h"
#include "support/TestTypes.h"

namespace utiltest {
class Marker final : public engine::Component {};
class Behaviour final : public engine::Component {};
}  // namespace utiltest

CROWDBUS_REGISTER_COMPONENT(utiltest::Marker)
CROWDBUS_REGISTER_COMPONENT(utiltest::Behaviour)
CROWDBUS_TEST_TYPES(utiltest::Marker, utiltest::Behaviour)

TEST(Extend, ColorfulWritesRoundedUpperCaseHex) {
    struct Case {
        engine::Color color;
        const char* text;
    };
    const Case cases[] = {
        {{1, 0.92156863f, 0.015686275f, 1}, "<color=#FFEB04>x</color>"},
        {{1, 0, 0, 1}, "<color=#FF0000>x</color>"},
        {{0, 1, 1, 1}, "<color=#00FFFF>x</color>"},
        {{1, 0, 1, 1}, "<color=#FF00FF>x</color>"},
        {{2, -1, 0.5f, 1}, "<color=#FF0080>x</color>"},  // clamped; 127.5 rounds to even
    };
    for (const Case& c : cases) EXPECT_EQ(Extend::Colorful("x", c.color), c.text);
    EXPECT_EQ(Extend::Colorful("x", "red"), "<color=red>x</color>");
    EXPECT_EQ(Extend::Size("x", 40), "<size=40>x</size>");
}

TEST(Extend, LayerValuesOfAMaskHighestFirst) {
    EXPECT_EQ(Extend::GetLayerValue(1 << 6), (std::vector<int>{6}));
    EXPECT_EQ(Extend::GetLayerValue((1 << 6) | (1 << 8)), (std::vector<int>{8, 6}));
    EXPECT_TRUE(Extend::GetLayerValue(0).empty());
    EXPECT_TRUE(Extend::GetLayerValue(static_cast<int>(0x80000040u)).empty());
}

TEST(Extend, ParsingFallsBackToZero) {
    EXPECT_EQ(Extend::TryParseInt("abc"), 0);
    EXPECT_EQ(Extend::TryParseInt(" 42 "), 42);
    EXPECT_EQ(Extend::TryParseInt("-7"), -7);
    EXPECT_EQ(Extend::TryParseInt("4.5"), 0);
    EXPECT_EQ(Extend::TryParseFloat("2.5"), 2.5f);
    EXPECT_EQ(Extend::TryParseFloat("2,5"), 0.0f);
    EXPECT_EQ(Extend::TryParseFloat(""), 0.0f);
}

TEST(DeviceInfo, AspectClassesForKnownScreens) {
    engine::World world;
    using D = DeviceInfo::DeviceType;
    struct Case {
        int w, h;
        D type;
    };
    const Case cases[] = {{1080, 1920, D::Normal},       {1080, 2340, D::iPhoneX}, {1536, 2048, D::iPad},
                          {1080, 2400, D::SuperNarrow},  {1600, 2000, D::Ads},     {1080, 1944, D::Normal},
                          {1080, 2160, D::AndroidNarrow}};
    for (const Case& c : cases) EXPECT_EQ(DeviceInfo::DeviceFor(c.w, c.h), c.type) << c.w << "x" << c.h;
    engine::Screen::SetSize(1080, 2340);
    EXPECT_EQ(DeviceInfo::CurrentDevice(), D::iPhoneX);
    engine::Screen::SetSize(1080, 1920);
}

TEST(Layer, NumbersMatchTheContent) {
    EXPECT_EQ(Layer::Player, 6);
    EXPECT_EQ(Layer::Passenger, 7);
    EXPECT_EQ(Layer::Ground, 8);
    EXPECT_EQ(Layer::OnBus, 9);
}

class ExtendWorldTest : public ::testing::Test {
protected:
    engine::World world;
};

TEST_F(ExtendWorldTest, InstantiateKeepsTheSourceNameButTheComponentFormKeepsTheEngineName) {
    engine::GameObject* source = engine::GameObject::Create("Gate");
    auto* marker = source->AddComponent<utiltest::Marker>();
    EXPECT_EQ(Extend::Instantiate(*source)->Name(), "Gate");
    engine::GameObject* placed = Extend::Instantiate(*source, {1, 2, 3}, engine::Quat::Identity());
    EXPECT_EQ(placed->transform().Position(), engine::Vector3(1, 2, 3));
    EXPECT_EQ(Extend::Instantiate(*marker)->gameObject().Name(), "Gate(Clone)");
}

TEST_F(ExtendWorldTest, ChildrenComponentsInChildOrderSkippingThoseWithout) {
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    auto* a = engine::GameObject::Create("A", &parent->transform())->AddComponent<utiltest::Marker>();
    engine::GameObject::Create("B", &parent->transform());
    auto* c = engine::GameObject::Create("C", &parent->transform())->AddComponent<utiltest::Marker>();
    EXPECT_EQ(Extend::GetChildrenComponents<utiltest::Marker>(*parent),
              (std::vector<utiltest::Marker*>{a, c}));
    EXPECT_EQ(Extend::GetComponent<utiltest::Marker>(*parent, "C"), c);
    EXPECT_EQ(Extend::GetComponent<utiltest::Marker>(*parent, "B"), nullptr);
    EXPECT_EQ(Extend::GetPath(c->gameObject()), "Parent/C");
}

TEST_F(ExtendWorldTest, SetParentKeepsWorldPoseOrLocalPoseForUi) {
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    parent->transform().SetPosition({10, 0, 0});
    engine::GameObject* world3d = engine::GameObject::Create("World");
    world3d->transform().SetPosition({1, 0, 0});
    Extend::SetParent(world3d, &parent->transform());
    EXPECT_EQ(world3d->transform().Position(), engine::Vector3(1, 0, 0));
    engine::GameObject* ui = engine::GameObject::Create("Ui");
    ui->transform().SetPosition({1, 0, 0});
    Extend::SetParent(ui, &parent->transform(), true);
    EXPECT_EQ(ui->transform().LocalPosition(), engine::Vector3(1, 0, 0));
}

TEST_F(ExtendWorldTest, DestoryWithTimeWaitsThatLong) {
    engine::GameObject* obj = engine::GameObject::Create("Doomed");
    engine::Ref<engine::GameObject> ref(obj);
    Extend::Destory(obj, 0.5f);
    world.StepFrames(20);
    EXPECT_TRUE(ref);
    world.StepFrames(15);
    EXPECT_FALSE(ref);
}

TEST_F(ExtendWorldTest, CameraBehaviourIsCachedAndLookedUpAgainOnceGone) {
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    auto* behaviour = cam->AddComponent<utiltest::Behaviour>();
    EXPECT_EQ(CameraExtend::MainCamera(), cam->GetComponent<engine::Camera>());
    EXPECT_EQ(CameraExtend::GetBehaviour<utiltest::Behaviour>(), behaviour);
    EXPECT_EQ(CameraExtend::GetBehaviour<utiltest::Behaviour>(), behaviour);
    engine::DestroyImmediate(cam);
    EXPECT_EQ(CameraExtend::MainCamera(), nullptr);
    EXPECT_EQ(CameraExtend::GetBehaviour<utiltest::Behaviour>(), nullptr);

    engine::GameObject* next = engine::GameObject::Create("Next Camera");
    next->SetTag("MainCamera");
    next->AddComponent<engine::Camera>();
    auto* again = next->AddComponent<utiltest::Behaviour>();
    // An empty cached entry is not kept for ever.
    EXPECT_EQ(CameraExtend::GetBehaviour<utiltest::Behaviour>(), again);
}

TEST_F(ExtendWorldTest, InputHelpFollowsTheFirstTouch) {
    engine::ScriptedInput input;
    world.SetInputSource(&input);
    input.Press(1, {100, 200});
    input.Release(3);
    world.Step();
    EXPECT_TRUE(InputHelp::isPressed());
    EXPECT_EQ(InputHelp::inputPosition(), engine::Vector2(100, 200));
    world.StepFrames(3);
    EXPECT_FALSE(InputHelp::isPressed());
}

#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Primitives.h"

TEST_F(ExtendWorldTest, SizeIsTheMeshBoundsTimesTheWorldScale) {
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    parent->transform().SetLocalScale({2, 1, 1});
    engine::GameObject* box = engine::GameObject::Create("Box", &parent->transform());
    box->transform().SetLocalScale({1, 3, 1});
    auto* filter = box->AddComponent<engine::MeshFilter>();
    filter->SetMesh(engine::Primitives::Box({1, 2, 4}));
    const engine::Vector3 size = Extend::GetSize(*box);
    EXPECT_NEAR(size.x, 2.0f, 1e-5f);
    EXPECT_NEAR(size.y, 6.0f, 1e-5f);
    EXPECT_NEAR(size.z, 4.0f, 1e-5f);
    EXPECT_EQ(Extend::GetSize(*parent), engine::Vector3(0, 0, 0));
}

TEST_F(ExtendWorldTest, TextureToImageGivesTheTexturesPixels) {
    engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
    EXPECT_FALSE(Extend::TextureToImage(nullptr).has_value());
    engine::Texture2D coin;
    coin.file = "Sprites/Coin.png";
    const auto image = Extend::TextureToImage(&coin);
    ASSERT_TRUE(image.has_value());
    EXPECT_GT(image->width, 0);
    EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width * image->height * 4));
    engine::Texture2D missing;
    missing.file = "Sprites/Nothing.png";
    engine::LogCapture capture;
    EXPECT_FALSE(Extend::TextureToImage(&missing).has_value());
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Nothing.png"));
}
