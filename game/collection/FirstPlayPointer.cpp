/*
 * Shows the pointer only while the stored battle count is 0, and bobs it around the rest position
 * that Start records before Update first moves it.
 */
#include "game/collection/FirstPlayPointer.h"

#include <cmath>

#include "game/common/SavedData.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/RectTransform.h"

namespace dh {

void FirstPlayPointer::Start() {
    if (!Pointer)
        return;
    PreferenceStore& store = Runtime::Current().Prefs();
    Pointer->SetActive(store.ReadInt(saved::kAllBattlesCount) == 0);
    if (const RectTransform* rect = Pointer->Get<RectTransform>())
        rest_ = rect->anchoredPosition;
}

void FirstPlayPointer::Update() {
    if (!Pointer || !Pointer->ActiveSelf())
        return;
    t_ += Time::DeltaTime();
    if (RectTransform* rect = Pointer->Get<RectTransform>()) {
        // Runs from 0 to BobPixels and back: with 10 and 0.9, the offset is 0 at the start, 10 at
        // 0.45 s and 0 again at 0.9 s.
        float bob = BobPixels * 0.5f * (1 - std::cos(6.2831853f * t_ / BobSeconds));
        rect->anchoredPosition = {rest_.x, rest_.y - bob};
    }
}

void FirstPlayPointer::RemapReferences(const ReferenceMap& map) {
    map.Remap(Pointer);
}

}  // namespace dh
