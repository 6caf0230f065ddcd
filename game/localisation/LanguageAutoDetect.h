#pragma once
// Chooses the first language of an installation from the device language, by the rule of
// Languages::ForDevice: the device's own language when the content has its file, English for a
// device that names none, the default language otherwise. It runs once; after that only the
// language buttons change it.
#include "platform/core/Component.h"

namespace dh {

class LanguageAutoDetect : public Component {
public:
    void TryToDetectLanguage();
};

}  // namespace dh
