#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/Screen.h"

namespace engine::ui {

// What the interface trees of one world share so that a frame in which nothing changed recomputes
// nothing. Two versions move on:
// - the layout version, whenever something that sizes elements changes (an anchor, a size, a text,
//   an active state, a child list, a layout component, a canvas setting, the screen size):
//   rectangles cache against it and a root canvas lays out again only once it moved;
// - the scene version, with every layout change and also when an element only moves or a canvas
//   group changes what it lets through: the event system hit-tests a held, unmoving pointer again,
//   and controls look at their state again, only once it moved.
class InterfaceState {
public:
    // The current world's.
    static InterfaceState& Current();

    std::uint64_t LayoutVersion() {
        CheckScreen();
        return m_Layout;
    }
    std::uint64_t SceneVersion() {
        CheckScreen();
        return m_Scene;
    }
    void LayoutChanged() {
        ++m_Layout;
        ++m_Scene;
    }
    void SceneChanged() { ++m_Scene; }

    // How often root canvases laid out and the event system hit-tested (tests and benchmarks).
    std::uint64_t rebuilds = 0;
    std::uint64_t raycasts = 0;

private:
    void CheckScreen() {
        const int width = Screen::width();
        const int height = Screen::height();
        const Rect safe = Screen::safeArea();
        if (width == m_Width && height == m_Height && safe == m_Safe) return;
        m_Width = width;
        m_Height = height;
        m_Safe = safe;
        LayoutChanged();
    }

    std::uint64_t m_Layout = 1;
    std::uint64_t m_Scene = 1;
    int m_Width = -1;
    int m_Height = -1;
    Rect m_Safe{-1.0f, -1.0f, -1.0f, -1.0f};
};

// Sets a field that sizes elements, moving the current world's layout version on if it changed.
template <typename T>
void SetLayoutField(T& field, const T& value) {
    if (field == value) return;
    field = value;
    InterfaceState::Current().LayoutChanged();
}

// Sets a field that only changes what is hit or enabled, moving the scene version on if it changed.
template <typename T>
void SetSceneField(T& field, const T& value) {
    if (field == value) return;
    field = value;
    InterfaceState::Current().SceneChanged();
}

// The current world's enabled components of one type (canvases, event systems), in enable order.
template <typename T>
class EnabledComponents {
public:
    static std::vector<Ref<T>>& List();
    static void Add(T& component) {
        std::vector<Ref<T>>& list = List();
        std::erase_if(list, [](const Ref<T>& c) { return c.Get() == nullptr; });
        list.emplace_back(&component);
    }
    static void Remove(const T& component) {
        std::erase_if(List(),
                      [&component](const Ref<T>& c) { return c.Get() == nullptr || c.Get() == &component; });
    }

private:
    std::vector<Ref<T>> m_List;
};

}  // namespace engine::ui
