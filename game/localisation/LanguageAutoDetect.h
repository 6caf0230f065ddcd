#pragma once
// Chooses the first language of an installation from the device language: English devices get
// "en", every other device "ru". A device that names no language at all (the plain C locale of
// many Linux machines) counts as English: nothing says its player reads Russian. It runs once;
// after that only the language buttons change it.
#include "platform/core/Component.h"

namespace dh {

class LanguageAutoDetect : public Component {
public:
    void TryToDetectLanguage();
};

}  // namespace dh
