#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/Sprite.h"

namespace engine::ui {

// A picture (or, without a sprite, a plain coloured rectangle) stretched over its rectangle. Filled
// images show only a part of it, from 0 to fillAmount, for progress bars and radial timers.
class Image final : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // fillOrigin values: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
    // Radial360 0 bottom, 1 right, 2 top, 3 left.

    Sprite* sprite() const { return m_Sprite.Get(); }
    void SetSprite(Sprite* sprite);
    // Loads the sprite asset at a resource path; false (keeping no sprite, with an error line) when
    // there is none.
    bool SetSprite(const std::string& resourcePath);
    Type type() const { return m_Type; }
    void SetType(Type type);
    FillMethod fillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod method) { m_FillMethod = method; }
    // Always in [0, 1].
    float fillAmount() const;
    void SetFillAmount(float amount);
    int fillOrigin() const;
    void SetFillOrigin(int origin) { m_FillOrigin = origin; }
    bool fillClockwise() const { return m_FillClockwise; }
    void SetFillClockwise(bool value) { m_FillClockwise = value; }
    bool preserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool value) { m_PreserveAspect = value; }

    // Where the picture is drawn, in local space: the rectangle, shrunk to the sprite's aspect when
    // preserveAspect is set.
    Rect DrawRect() const;
    // The visible part of DrawRect for a horizontal or vertical fill (all of it otherwise).
    Rect FilledRect() const;
    // The visible part of a radial fill as a convex polygon in local space: the centre, then the
    // outline in fill order. A triangle fan over it draws the fill. Returns the vertex count (0 when
    // nothing shows; the whole rectangle as 4 corners when the fill is complete or not radial).
    int FillPolygon(Vector2 (&out)[7]) const;

    float preferredWidth() const override;
    float preferredHeight() const override;

    static FieldList ContentFields();

private:
    Ref<Sprite> m_Sprite;
    Type m_Type = Type::Simple;
    FillMethod m_FillMethod = FillMethod::Radial360;
    float m_FillAmount = 1.0f;
    int m_FillOrigin = 0;
    bool m_FillClockwise = true;
    bool m_PreserveAspect = false;
};

}  // namespace engine::ui
