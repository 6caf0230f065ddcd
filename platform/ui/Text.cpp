/*
 * Markup is stripped only when richText is on; otherwise tags stay.
 */
#include "platform/ui/Text.h"

#include "platform/ui/TextMarkup.h"

namespace dh {

std::string Text::PlainText() const {
    return richText ? TextMarkup::Strip(text) : text;
}

}  // namespace dh
