#pragma once

// The names of the interface enums in content files. Included by the sources that register fields.

#include "platform/core/Fields.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextAnchor.h"

CROWDBUS_ENUM(engine::ui::TextAnchor, {"UpperLeft", engine::ui::TextAnchor::UpperLeft},
              {"UpperCenter", engine::ui::TextAnchor::UpperCenter},
              {"UpperRight", engine::ui::TextAnchor::UpperRight},
              {"MiddleLeft", engine::ui::TextAnchor::MiddleLeft},
              {"MiddleCenter", engine::ui::TextAnchor::MiddleCenter},
              {"MiddleRight", engine::ui::TextAnchor::MiddleRight},
              {"LowerLeft", engine::ui::TextAnchor::LowerLeft},
              {"LowerCenter", engine::ui::TextAnchor::LowerCenter},
              {"LowerRight", engine::ui::TextAnchor::LowerRight})

CROWDBUS_ENUM(engine::ui::Canvas::ScaleMode,
              {"ConstantPixelSize", engine::ui::Canvas::ScaleMode::ConstantPixelSize},
              {"ScaleWithScreenSize", engine::ui::Canvas::ScaleMode::ScaleWithScreenSize})

CROWDBUS_ENUM(engine::ui::Canvas::ScreenMatchMode,
              {"MatchWidthOrHeight", engine::ui::Canvas::ScreenMatchMode::MatchWidthOrHeight},
              {"Expand", engine::ui::Canvas::ScreenMatchMode::Expand},
              {"Shrink", engine::ui::Canvas::ScreenMatchMode::Shrink})

CROWDBUS_ENUM(engine::ui::ContentSizeFitter::FitMode,
              {"Unconstrained", engine::ui::ContentSizeFitter::FitMode::Unconstrained},
              {"MinSize", engine::ui::ContentSizeFitter::FitMode::MinSize},
              {"PreferredSize", engine::ui::ContentSizeFitter::FitMode::PreferredSize})

CROWDBUS_ENUM(engine::ui::FontStyle, {"Normal", engine::ui::FontStyle::Normal},
              {"Bold", engine::ui::FontStyle::Bold})

CROWDBUS_ENUM(engine::ui::Image::Type, {"Simple", engine::ui::Image::Type::Simple},
              {"Sliced", engine::ui::Image::Type::Sliced}, {"Filled", engine::ui::Image::Type::Filled})

CROWDBUS_ENUM(engine::ui::Image::FillMethod, {"Horizontal", engine::ui::Image::FillMethod::Horizontal},
              {"Vertical", engine::ui::Image::FillMethod::Vertical},
              {"Radial360", engine::ui::Image::FillMethod::Radial360})

CROWDBUS_ENUM(engine::ui::Selectable::Transition, {"None", engine::ui::Selectable::Transition::None},
              {"ColorTint", engine::ui::Selectable::Transition::ColorTint})

CROWDBUS_ENUM(engine::ui::Slider::Direction, {"LeftToRight", engine::ui::Slider::Direction::LeftToRight},
              {"RightToLeft", engine::ui::Slider::Direction::RightToLeft},
              {"BottomToTop", engine::ui::Slider::Direction::BottomToTop},
              {"TopToBottom", engine::ui::Slider::Direction::TopToBottom})
