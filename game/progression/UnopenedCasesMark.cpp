/*
 * Reads the saved case count in Start, shows the mark only for a count above zero and writes the
 * number as text; a count that changes later is not followed.
 */
#include "game/progression/UnopenedCasesMark.h"

#include <string>

#include "game/common/SavedData.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"

namespace dh {

void UnopenedCasesMark::Start() {
    int cases = Runtime::Current().Prefs().ReadInt(saved::kCaseCount);
    if (Mark)
        Mark->SetActive(cases > 0);
    if (CountText)
        CountText->text = std::to_string(cases);
}

void UnopenedCasesMark::RemapReferences(const ReferenceMap& map) {
    map.Remap(Mark);
    map.Remap(CountText);
}

}  // namespace dh
