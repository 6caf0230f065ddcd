#pragma once
// Marks the language button of the active language, so a player sees which one is in use. A
// switch reloads the scene, so marking once when the scene starts is enough.
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Component.h"
#include "platform/core/Vec.h"

namespace dh {

class Image;
class Text;

class LanguageButtons : public Component {
public:
    struct Choice {
        std::string code;  // of a language file, "en", "ru", ...
        Image* image = nullptr;
        Text* label = nullptr;
    };
    std::vector<Choice> Choices;
    const Picture* ActivePicture = nullptr;
    const Picture* IdlePicture = nullptr;
    Color ActiveLabelColor{0, 0, 0, 1};
    Color IdleLabelColor{1, 1, 1, 1};

    // The language the scene shows: the stored one, the default while none is stored (as the
    // language files are chosen).
    static std::string ActiveLanguage();

    void Start() override;
    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
