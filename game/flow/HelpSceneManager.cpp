/*
 * Writes 1 to the guided flag in the store; pressing the button again stores the same value.
 */
#include "game/flow/HelpSceneManager.h"

#include "game/common/SavedData.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void HelpSceneManager::PlayButtonClicked() {
    Runtime::Current().Prefs().WriteInt(saved::kPlayerGuided, 1);
}

}  // namespace dh
