/*
 * Shows the saved nickname, or a translated placeholder when there is none, and saves a newly
 * typed one before leaving for the main menu. Start and ApplyNewName share DisplayYourName, which
 * reads the name back through SavedNickName rather than from the input field. Each widget may be
 * missing and is then skipped.
 */
#include "game/leaderboard/NickNameSystem.h"

#include "game/common/LevelLoader.h"
#include "game/common/SavedData.h"
#include "game/common/ThatLanguage.h"
#include "game/leaderboard/SavedNickName.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"

namespace dh {

void NickNameSystem::Start() {
    DisplayYourName();
    // Taken even when there is no RefusedText to show it in.
    bool refused = SavedNickName::TakeRefusalToTell();
    if (RefusedText) {
        RefusedText->GetObject().SetActive(refused);
        ThatLanguage* language = ThatLanguage::InScene(*GetScene());
        if (refused && language)
            TextFit::Show(*RefusedText, refusedSize_, language->FindTranslateByKey("9_name_refused_text"));
    }
}

void NickNameSystem::DisplayYourName() {
    std::string nickName = SavedNickName::Load();
    if (nickName.empty()) {
        if (YourNameText) {
            ThatLanguage* language = ThatLanguage::InScene(*GetScene());
            // Markup is on only for the game's own placeholder; the branch for a real name turns
            // it off again, since both use the same widget.
            YourNameText->richText = true;
            TextFit::Show(*YourNameText, nameSize_,
                          language ? language->FindTranslateByKey("9_name_inputfield_placeholder_text")
                                   : std::string());
        }
        // The input field is left as it is when there is no name to put in it.
        return;
    }
    if (YourNameText) {
        YourNameText->richText = false;
        TextFit::Show(*YourNameText, nameSize_, nickName);
    }
    // Filled without notifying, so that setting the stored name does not count as the player
    // typing.
    if (NameInputField)
        NameInputField->SetTextWithoutNotify(nickName);
}

void NickNameSystem::ApplyNewName() {
    Runtime::Current().Prefs().WriteString(saved::kNickName,
                                           NameInputField ? NameInputField->text : std::string());
    // Has to follow the write, or the old name would be shown until the scene changes.
    DisplayYourName();
    // Without a LevelLoader to run the timed change, the scene is loaded directly, so the button
    // still leads out of the screen.
    if (LevelLoader* loader = GetScene()->Find<LevelLoader>(true))
        loader->StartSequence(loader->LoadSceneTime("MainMenu"));
    else
        Runtime::Current().Scenes().LoadScene("MainMenu");
}

void NickNameSystem::RemapReferences(const ReferenceMap& map) {
    map.Remap(NameInputField);
    map.Remap(YourNameText);
    map.Remap(RefusedText);
}

}  // namespace dh
