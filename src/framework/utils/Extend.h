#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/RectTransform.h"

// Short, uniform access to the engine for the rest of the game: object life, lookup, the log and
// its rich text, coordinates and small conversions.
class Extend {
public:
    // ---- scene object life ----
    static engine::GameObject* DontDestory(engine::GameObject* go);
    template <typename T>
    static T* Load(const std::string& path) {
        return engine::Resources::Load<T>(path);
    }
    // A copy at the top level of the active scene, named exactly like its source.
    static engine::GameObject* Instantiate(const engine::GameObject& obj);
    static engine::GameObject* Instantiate(const engine::GameObject& obj, const engine::Vector3& position,
                                           const engine::Quaternion& rotation);
    // The copy keeps the engine's default copy name.
    template <typename T>
    static T* Instantiate(const T& com) {
        return engine::Instantiate(com);
    }
    template <typename T>
    static T* Instantiate(const T& com, const engine::Vector3& position, const engine::Quaternion& rotation) {
        T* copy = engine::Instantiate(com);
        copy->transform().Root().SetPositionAndRotation(position, rotation);
        return copy;
    }
    static void Destory(engine::GameObject* obj, float time = 0);
    template <typename T>
    static void Destory(T* com, float time = 0) {
        if (com != nullptr) Destory(&com->gameObject(), time);
    }
    // isUI false keeps the world pose, true keeps the local one.
    static engine::GameObject* SetParent(engine::GameObject* child, engine::Transform* parent,
                                         bool isUI = false);
    template <typename T>
    static T* SetParent(T* child, engine::Transform* parent, bool isUI = false) {
        if (child != nullptr) SetParent(&child->gameObject(), parent, isUI);
        return child;
    }

    // ---- component lookup ----
    template <typename T>
    static T* GetComponent(const engine::GameObject& parent, std::string_view path) {
        const engine::Transform* at = path.empty() ? &parent.transform() : parent.transform().Find(path);
        return at != nullptr ? at->gameObject().GetComponent<T>() : nullptr;
    }
    template <typename T>
    static T* GetComponent(const engine::Component& parent, std::string_view path) {
        return GetComponent<T>(parent.gameObject(), path);
    }
    template <typename T>
    static std::vector<T*> GetChildrenComponents(const engine::GameObject& parent) {
        std::vector<T*> out;
        for (const auto& child : parent.Children()) {
            if (!child->IsAlive()) continue;
            if (T* c = child->GetComponent<T>()) out.push_back(c);
        }
        return out;
    }

    // ---- the log and rich text ----
    static void Log(std::string_view message) { engine::Log::Info(message); }
    static void Warn(std::string_view message) { engine::Log::Warning(message); }
    static void Error(std::string_view message) { engine::Log::Error(message); }
    // "<color=#RRGGBB>str</color>", each channel clamped to 0..1, times 255, rounded.
    static std::string Colorful(std::string_view str, const engine::Color& color);
    static std::string Colorful(std::string_view str, std::string_view color) {
        return "<color=" + std::string(color) + ">" + std::string(str) + "</color>";
    }
    static std::string Size(std::string_view str, int size) {
        return "<size=" + std::to_string(size) + ">" + std::string(str) + "</size>";
    }

    // ---- screen and interface coordinates ----
    // The interface root these work against; set when the user interface is built.
    static void SetUIRoot(engine::ui::RectTransform* rect) { s_UIRoot = rect; }
    // A screen point as an offset from the interface root's centre, in its units; the screen's
    // halves are whole pixels, rounded down.
    static engine::Vector2 ScreenToUI(const engine::Vector2& screenpos);
    static engine::Vector2 ScreenToUI(const engine::Vector2& screenpos,
                                      const engine::ui::RectTransform& canvasRect);
    // A world point through the main camera, as an offset from the root's centre (exact halves).
    static engine::Vector2 WorldToUI(const engine::Vector3& position);
    // A world point through the given camera, as a local point of the interface root.
    static engine::Vector2 WorldToCanvas(const engine::Vector3& position, const engine::Camera* uiCamera);
    // Whether any interface element lies under the screen point; true as well when the event
    // system is gone (the caller must not act on the world then either).
    static bool IsPointerOverUiObject(const engine::Vector2& screenPosition);

    // ---- geometry, hierarchy, conversions ----
    // Names from the top-level ancestor down to the object, joined with "/".
    static std::string GetPath(const engine::GameObject& obj);
    // The layers of a mask, highest first; a mask with bit 31 set gives none.
    static std::vector<int> GetLayerValue(int mask);
    static int TryParseInt(std::string_view value);
    static float TryParseFloat(std::string_view value);
    // An identifier from a component's object name and its ancestors' names.
    static std::string GetIdentifier(const engine::Component& com);
    // The object's mesh bounds, times its world scale component by component; zero without a mesh.
    static engine::Vector3 GetSize(const engine::GameObject& obj);
    // A CPU-readable RGBA copy of a texture, or nothing for no texture (or one that cannot be read).
    static std::optional<engine::PixelImage> TextureToImage(const engine::Texture2D* texture);

private:
    static engine::Vector2 RootSize();
    static inline engine::Ref<engine::ui::RectTransform> s_UIRoot;
};
