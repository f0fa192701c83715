/*
 * Lists the UI components' fields with the reflection registry, one Reflect chain per type,
 * pairing a string name with a member pointer. Ui::Install runs it, and does so again after a
 * Ui::Reset, so it can be called more than once in a process. The listeners and drag state of
 * Scrollbar and ScrollRect are left out.
 */
#include "engine/scene/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

namespace engine {

void RegisterUiComponents() {
    // The strings are separate from the C++ names: renaming a member leaves its registered name as
    // it was unless the string is edited too.
    Reflect<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    Reflect<Canvas>("Canvas")
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    // Registered in its own right so that Image and Text can name it as their Base instead of
    // repeating color and raycastTarget.
    Reflect<Graphic>("Graphic").Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    Reflect<Image>("Image").Base<Graphic>().Field("sprite", &Image::sprite).Field("sliced", &Image::sliced);
    Reflect<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("bold", &Text::bold)
        .Field("wrap", &Text::wrap);
    Reflect<Mask>("Mask").Field("showMaskGraphic", &Mask::showMaskGraphic);
    Reflect<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor);
    // "value" points at the private value_, which the friend declaration in Scrollbar allows.
    // Writing through that pointer bypasses SetValue, so it neither clamps nor notifies; the
    // handle catches up at the next UpdateHandle.
    Reflect<Scrollbar>("Scrollbar")
        .Field("handleRect", &Scrollbar::handleRect)
        .Field("direction", &Scrollbar::direction)
        .Field("size", &Scrollbar::size)
        .Field("value", &Scrollbar::value_);
    Reflect<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
        .Field("verticalScrollbar", &ScrollRect::verticalScrollbar)
        .Field("autoHideScrollbars", &ScrollRect::autoHideScrollbars);
}

}  // namespace engine
