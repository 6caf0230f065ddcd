#pragma once
// A row of children, left to right.
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

namespace dh {

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void SetLayout() override { LayOut(true); }
};

}  // namespace dh
