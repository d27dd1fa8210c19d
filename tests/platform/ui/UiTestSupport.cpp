#include "UiTestSupport.h"

#include <nlohmann/json.hpp>

#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"

namespace engine {
void PrintTo(const Rect& rect, std::ostream* os) {
    *os << "{x " << rect.x << ", y " << rect.y << ", w " << rect.width << ", h " << rect.height << "}";
}
}  // namespace engine

namespace uitest {

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

Placement Centred(Vector2 position, Vector2 size) {
    Placement p;
    p.anchoredPosition = position;
    p.sizeDelta = size;
    return p;
}

Placement Stretch() {
    Placement p;
    p.anchorMin = {0.0f, 0.0f};
    p.anchorMax = {1.0f, 1.0f};
    p.sizeDelta = {0.0f, 0.0f};
    return p;
}

UiTest::UiTest() {
    engine::Screen::SetSize(1080, 1920);
    engine::Screen::SetSafeArea({});
    engine::Paths::SetAssetsDirectory(CROWDBUS_FIXTURES_DIR);
    engine::Resources::ClearCache();
    world.SetInputSource(&input);
}

UiTest::~UiTest() {
    engine::Resources::ClearCache();
    engine::Paths::SetAssetsDirectory("");
    engine::Screen::SetSize(1080, 1920);
    engine::Screen::SetSafeArea({});
}

ui::Canvas& UiTest::MakeCanvas(const std::string& name, int sortingOrder) {
    GameObject* go = GameObject::Create(name);
    ui::Canvas* canvas = go->AddComponent<ui::Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    return *canvas;
}

ui::RectTransform& UiTest::MakeRect(GameObject& parent, const std::string& name, const Placement& p) {
    GameObject* go = GameObject::Create(name, &parent.transform());
    ui::RectTransform* rect = go->AddComponent<ui::RectTransform>();
    rect->SetAnchorMin(p.anchorMin);
    rect->SetAnchorMax(p.anchorMax);
    rect->SetPivot(p.pivot);
    rect->SetSizeDelta(p.sizeDelta);
    rect->SetAnchoredPosition(p.anchoredPosition);
    return *rect;
}

ui::Image& UiTest::MakeImage(GameObject& parent, const std::string& name, const Placement& p) {
    ui::RectTransform& rect = MakeRect(parent, name, p);
    return *rect.gameObject().AddComponent<ui::Image>();
}

ui::Button& UiTest::MakeButton(GameObject& parent, const std::string& name, const Placement& p, int* clicks) {
    ui::Image& image = MakeImage(parent, name, p);
    ui::Button* button = image.gameObject().AddComponent<ui::Button>();
    if (clicks != nullptr) button->onClick.Add([clicks] { ++*clicks; });
    return *button;
}

ui::EventSystem& UiTest::MakeEventSystem() {
    return *GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
}

GameObject* UiTest::FromJson(std::string_view json, const std::string& file) {
    GameObject* source = engine::Resources::TemplateFromJson(nlohmann::json::parse(json), file);
    return source != nullptr ? engine::Instantiate(*source) : nullptr;
}

Vector2 UiTest::CentreOf(const ui::RectTransform& rect) {
    const engine::Rect r = rect.ScreenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

void UiTest::TapAndStep(Vector2 point, int holdFrames) {
    const std::int64_t frame = world.Frame() + 1;
    input.Tap(frame, point, holdFrames);
    world.StepFrames(holdFrames + 1);
}

}  // namespace uitest
