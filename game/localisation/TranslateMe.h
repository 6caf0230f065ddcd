#pragma once
// Put on a text widget whose words never change: when the widget first shows, its text becomes
// the translation of `keyWord`. A new language always comes with a scene reload, so it never
// needs to look again. With `fit` on, a translation wider than the widget's box is fitted to it by
// drawn width (TextFit: a smaller font first, then cut), for boxes that must keep their place in
// a panel whatever the language; a cut is logged, as no translation should need one.
#include <string>

#include "platform/core/Component.h"

namespace dh {

class TranslateMe : public Component {
public:
    std::string keyWord;
    bool fit = false;

    TranslateMe() = default;
    explicit TranslateMe(std::string key) : keyWord(std::move(key)) {}

    void Start() override;

private:
    float authoredSize_ = 0;
};

}  // namespace dh
