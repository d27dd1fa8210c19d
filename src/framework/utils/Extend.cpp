#include "framework/utils/Extend.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/ui/EventSystem.h"

engine::GameObject* Extend::DontDestory(engine::GameObject* go) {
    engine::DontDestroyOnLoad(go);
    return go;
}

engine::GameObject* Extend::Instantiate(const engine::GameObject& obj) {
    engine::GameObject* copy = engine::Instantiate(obj);
    copy->SetName(obj.Name());
    return copy;
}

engine::GameObject* Extend::Instantiate(const engine::GameObject& obj, const engine::Vector3& position,
                                        const engine::Quaternion& rotation) {
    engine::GameObject* copy = engine::Instantiate(obj, position, rotation);
    copy->SetName(obj.Name());
    return copy;
}

void Extend::Destory(engine::GameObject* obj, float time) {
    if (obj != nullptr) engine::Destroy(obj, time);
}

engine::GameObject* Extend::SetParent(engine::GameObject* child, engine::Transform* parent, bool isUI) {
    if (child != nullptr) child->transform().SetParent(parent, !isUI);
    return child;
}

std::string Extend::Colorful(std::string_view str, const engine::Color& color) {
    auto channel = [](float v) { return engine::Mathf::RoundToInt(engine::Mathf::Clamp01(v) * 255.0f); };
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", channel(color.r), channel(color.g), channel(color.b));
    return Colorful(str, std::string_view(hex));
}

std::string Extend::GetPath(const engine::GameObject& obj) {
    std::string path = obj.Name();
    for (const engine::GameObject* p = obj.Parent(); p != nullptr; p = p->Parent()) {
        path.insert(0, 1, '/');
        path.insert(0, p->Name());
    }
    return path;
}

std::vector<int> Extend::GetLayerValue(int mask) {
    std::vector<int> layers;
    // A negative mask (bit 31) is not positive: nothing to read.
    long long v = mask;
    while (v > 0) {
        const int index = static_cast<int>(std::log2(static_cast<float>(v)));
        layers.push_back(index);
        v -= 1LL << index;
    }
    return layers;
}

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Half a screen in whole pixels, rounded down: the UI's centre sits on a pixel.
float HalfPixels(int pixels) {
    return static_cast<float>(pixels / 2);  // NOLINT(bugprone-integer-division): rounding down is meant
}
}  // namespace

int Extend::TryParseInt(std::string_view value) {
    value = Trim(value);
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    int out = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    return ec == std::errc() && ptr == value.data() + value.size() && !value.empty() ? out : 0;
}

float Extend::TryParseFloat(std::string_view value) {
    // Always with "." as the decimal point, whatever the machine's locale.
    value = Trim(value);
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    float out = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    return ec == std::errc() && ptr == value.data() + value.size() && !value.empty() ? out : 0.0f;
}

std::string Extend::GetIdentifier(const engine::Component& com) {
    return GetPath(com.gameObject());
}

engine::Vector2 Extend::RootSize() {
    const engine::ui::RectTransform* root = s_UIRoot.Get();
    if (root == nullptr) return {0, 0};
    const engine::Rect r = root->rect();
    return {r.width, r.height};
}

engine::Vector2 Extend::ScreenToUI(const engine::Vector2& screenpos) {
    const engine::Vector2 size = RootSize();
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    return {size.x * (screenpos.x - HalfPixels(engine::Screen::width())) / w,
            size.y * (screenpos.y - HalfPixels(engine::Screen::height())) / h};
}

engine::Vector2 Extend::ScreenToUI(const engine::Vector2& screenpos,
                                   const engine::ui::RectTransform& canvasRect) {
    const engine::Rect r = canvasRect.rect();
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    return {r.width * (screenpos.x - HalfPixels(engine::Screen::width())) / w,
            r.height * (screenpos.y - HalfPixels(engine::Screen::height())) / h};
}

engine::Vector2 Extend::WorldToUI(const engine::Vector3& position) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return {0, 0};
    const engine::Vector3 screen = camera->WorldToScreenPoint(position);
    const engine::Vector2 size = RootSize();
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    return {size.x * (screen.x - 0.5f * w) / w, size.y * (screen.y - 0.5f * h) / h};
}

engine::Vector2 Extend::WorldToCanvas(const engine::Vector3& position, const engine::Camera* uiCamera) {
    const engine::ui::RectTransform* root = s_UIRoot.Get();
    const engine::Camera* camera = uiCamera != nullptr ? uiCamera : engine::Camera::main();
    if (root == nullptr || camera == nullptr) return {0, 0};
    const engine::Vector3 screen = camera->WorldToScreenPoint(position);
    engine::Vector2 local{0, 0};
    root->ScreenPointToLocalPoint({screen.x, screen.y}, local);
    return local;
}

bool Extend::IsPointerOverUiObject(const engine::Vector2& screenPosition) {
    engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    if (events == nullptr) return true;
    std::vector<engine::ui::RaycastResult> hits;
    events->RaycastAll(screenPosition, hits);
    return !hits.empty();
}

engine::Vector3 Extend::GetSize(const engine::GameObject& obj) {
    const auto* filter = obj.GetComponent<engine::MeshFilter>();
    const engine::Mesh* mesh = filter != nullptr ? filter->sharedMesh() : nullptr;
    if (mesh == nullptr) return {0, 0, 0};
    return mesh->bounds.size() * obj.transform().LossyScale();
}

std::optional<engine::PixelImage> Extend::TextureToImage(const engine::Texture2D* texture) {
    // The pixels are decoded on the CPU, which gives the same image a render target read-back would.
    if (texture == nullptr) return std::nullopt;
    engine::PixelImage image;
    if (!texture->ReadPixels(image)) return std::nullopt;
    return image;
}
