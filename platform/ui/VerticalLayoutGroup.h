#pragma once
// A column of children, top to bottom.
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

namespace dh {

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void SetLayout() override { LayOut(false); }
};

}  // namespace dh
