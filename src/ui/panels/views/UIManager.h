#pragma once

#include <vector>

#include "framework/singleton/AbstractSingleton.h"
#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "ui/panels/views/View.h"

namespace Korvane::Core {

// Shows one view at a time out of those placed under its root, with a history to go back through.
// Every view is hidden when it starts; a view made later joins through Add().
class UIManager final : public AbstractSingleton<UIManager> {
public:
    engine::Ref<engine::ui::Canvas> m_Canvas;
    engine::Ref<engine::ui::RectTransform> m_Root;
    engine::Ref<engine::ui::RectTransform> m_BackgroundLayer;
    // Fitted to the safe area.
    engine::Ref<engine::ui::RectTransform> m_ViewLayer;

    void Init();
    void Show(View* view, bool keepInHistory);
    template <typename T>
    void Show(bool keepInHistory) {
        if (T* view = GetView<T>()) Show(view, keepInHistory);
    }
    template <typename T>
    T* GetView() const {
        for (const engine::Ref<View>& view : m_Views)
            if (T* found = dynamic_cast<T*>(view.Get())) return found;
        return nullptr;
    }
    void GoBack();
    // Takes a view made after start (one built on first use), hidden until shown like the rest.
    void Add(View* view);
    // Hides the current view and forgets the history: nothing is shown.
    void CloseAll();

    View* CurrentView() const { return m_CurrentView.Get(); }
    std::size_t HistoryCount() const { return m_History.size(); }
    const std::vector<engine::Ref<View>>& Views() const { return m_Views; }

protected:
    void Start() override;

private:
    std::vector<engine::Ref<View>> m_Views;
    engine::Ref<View> m_CurrentView;
    std::vector<engine::Ref<View>> m_History;
};

}  // namespace Korvane::Core
