/*
 * Limits a fill to 0..1; not-a-number fails both comparisons, so it is caught first.
 */
#include "platform/ui/Image.h"

#include <cmath>

namespace dh {

float Image::ShownFill() const {
    if (std::isnan(fillAmount))
        return 0;
    if (fillAmount < 0)
        return 0;
    if (fillAmount > 1)
        return 1;
    return fillAmount;
}

}  // namespace dh
