/*
 * Collects the views under a root object and keeps at most one of them as current, with a stack of
 * earlier ones. Start fills the list and initialises each view before Init hides them; Show and
 * GoBack then move between views. Views are held through Ref and looked up at each use, and one
 * that is gone is skipped.
 */
#include "ui/panels/views/UIManager.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "ui/panels/views/UIUtils.h"

namespace Korvane::Core {

void UIManager::Start() {
    m_Views.clear();
    if (const engine::ui::RectTransform* root = m_Root.Get()) {
        std::vector<View*> found;
        root->gameObject().GetComponentsInChildren<View>(found, true);
        for (View* view : found) {
            m_Views.emplace_back(view);
            view->Initialize();
        }
    }
    Init();
    engine::ui::Canvas* canvas = m_Canvas.Get();
    if (canvas == nullptr && m_ViewLayer.Get() != nullptr) canvas = m_ViewLayer.Get()->canvas();
    // Optional in content: a manager without a view layer leaves its views where they were placed.
    if (m_ViewLayer.Get() != nullptr) UIUtils::ResizeToSafeArea(m_ViewLayer.Get(), canvas);
}

void UIManager::Init() {
    for (const engine::Ref<View>& view : m_Views)
        if (View* v = view.Get()) v->Hide();
    m_History.clear();
    m_CurrentView = nullptr;
}

void UIManager::Show(View* view, bool keepInHistory) {
    if (view == nullptr) return;
    if (View* current = m_CurrentView.Get()) {
        if (keepInHistory) m_History.emplace_back(current);
        // Hidden before the new view is shown, so showing the current view again leaves it on.
        current->Hide();
    }
    view->Show();
    m_CurrentView = view;
}

void UIManager::GoBack() {
    // A view destroyed since it was left is passed over.
    while (!m_History.empty()) {
        View* previous = m_History.back().Get();
        m_History.pop_back();
        if (previous != nullptr) {
            // Not kept in history, or the view being left would go on the stack and the next
            // GoBack would return to it.
            Show(previous, false);
            return;
        }
    }
}

void UIManager::Add(View* view) {
    if (view == nullptr) return;
    for (const engine::Ref<View>& known : m_Views)
        if (known.Get() == view) return;
    m_Views.emplace_back(view);
    view->Initialize();
    // A view that was passed to Show before it was added stays visible.
    if (m_CurrentView.Get() != view) view->Hide();
}

void UIManager::CloseAll() {
    if (View* current = m_CurrentView.Get()) current->Hide();
    m_CurrentView = nullptr;
    m_History.clear();
}

}  // namespace Korvane::Core

using Korvane::Core::UIManager;
CROWDBUS_REGISTER_COMPONENT(Korvane::Core::UIManager, CROWDBUS_FIELD(UIManager, m_Canvas),
                            CROWDBUS_FIELD(UIManager, m_Root), CROWDBUS_FIELD(UIManager, m_BackgroundLayer),
                            CROWDBUS_FIELD(UIManager, m_ViewLayer))
