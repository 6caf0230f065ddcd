#pragma once
// A text drawn in its object's rectangle: UTF-8, "\n" breaks lines, long lines wrap between
// words. With richText on, "<color=#rrggbb>…</color>" and "<b>…</b>" are read as markup; texts
// that come from outside (player names from the server) turn it off so they show as typed.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Vec.h"
#include "platform/ui/Align.h"

namespace dh {

class Text : public Component {
public:
    using Align = dh::Align;

    std::string text;
    Color color;
    float fontSize = 28;  // reference pixels
    Align alignment = Align::TopLeft;
    bool richText = true;
    bool bold = false;
    bool wrap = true;
    float lineSpacing = 1;       // multiple of the font's line height
    bool raycastTarget = false;  // texts let taps through to the widget beneath by default

    // The text as shown, without markup.
    std::string PlainText() const;
};

}  // namespace dh
