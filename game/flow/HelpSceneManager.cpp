#include "game/flow/HelpSceneManager.h"

#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void HelpSceneManager::PlayButtonClicked() {
    Runtime::Current().Prefs().WriteInt("_playerGuided", 1);
}

}  // namespace dh
