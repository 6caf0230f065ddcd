#pragma once
// Put on a text widget whose words never change: when the widget first shows, its text becomes
// the translation of `keyWord`. A new language always comes with a scene reload, so it never
// needs to look again.
#include <string>

#include "platform/core/Component.h"

namespace dh {

class TranslateMe : public Component {
public:
    std::string keyWord;

    TranslateMe() = default;
    explicit TranslateMe(std::string key) : keyWord(std::move(key)) {}

    void Start() override;
};

}  // namespace dh
