/*
 * Loads the map's levels at most once per runtime and hands out references to them. Get looks for
 * a holder template in the current runtime's store and loads only when it finds none; the holder's
 * shared pointer then keeps the levels alive as long as the template is. The picture methods ask
 * the runtime's library anew at each call and drop names it lacks.
 */
#include "scenes/levels/LevelsContent.h"

#include "platform/assets/PictureLibrary.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TemplateStore.h"
#include "scenes/content/GameContent.h"

namespace dh {

namespace {
constexpr const char* kHolderName = "LevelsContent";

// Keeps the levels alive with the runtime's templates.
class LevelsHolder : public Component {
public:
    std::shared_ptr<LevelsContent> levels;
};
}  // namespace

const LevelsContent& LevelsContent::Get() {
    Runtime& runtime = Runtime::Current();
    if (Object* holder = runtime.Templates().Find(kHolderName)) {
        if (LevelsHolder* held = holder->Get<LevelsHolder>(); held && held->levels)
            return *held->levels;
    }
    std::shared_ptr<LevelsContent> levels(new LevelsContent(runtime));
    runtime.Templates().NewTemplate(kHolderName).Add<LevelsHolder>().levels = levels;
    return *levels;
}

// The loader keeps a reference to the characters and a pointer to the pictures, so both must
// outlive this object.
LevelsContent::LevelsContent(Runtime& runtime)
    : runtime_(runtime), loader_(GameContent::Get().Definitions().Characters(), &runtime.Pictures()) {
    loader_.LoadFolder(runtime.Texts().ContentDir());
}

const Picture* LevelsContent::PictureOf(const std::string& name) const {
    PictureLibrary& pictures = runtime_.Pictures();
    return pictures.Has(name) ? pictures.Get(name) : nullptr;
}

std::vector<const Picture*> LevelsContent::Backgrounds(const LevelDefinition& level) const {
    std::vector<const Picture*> out;
    for (const std::string& name : level.backgrounds) {
        if (const Picture* picture = PictureOf(name))
            out.push_back(picture);
    }
    return out;
}

}  // namespace dh
