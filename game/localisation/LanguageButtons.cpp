/*
 * Gives each language button the active or the idle look by comparing its code with the active
 * language once, in Start.
 */
#include "game/localisation/LanguageButtons.h"

#include "game/common/Languages.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {

std::string LanguageButtons::ActiveLanguage() {
    return Languages::Active();
}

void LanguageButtons::Start() {
    const std::string active = ActiveLanguage();
    for (Choice& choice : Choices) {
        // The codes must match exactly; when no choice has the active code, every button gets the
        // idle look.
        bool on = choice.code == active;
        if (choice.image)
            choice.image->sprite = on ? ActivePicture : IdlePicture;
        if (choice.label)
            choice.label->color = on ? ActiveLabelColor : IdleLabelColor;
    }
}

void LanguageButtons::RemapReferences(const ReferenceMap& map) {
    for (Choice& choice : Choices) {
        map.Remap(choice.image);
        map.Remap(choice.label);
    }
}

}  // namespace dh
