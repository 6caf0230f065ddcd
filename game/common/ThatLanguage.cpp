/*
 * Holds keys and translations in two parallel lists, matched by index, and settles at scene start
 * which copy of the store survives. A copy is marked as discarded before its removal takes effect,
 * and the lookup for the scene's store skips marked ones. Whichever copy starts then triggers the
 * loading of the language file.
 */
#include "game/common/ThatLanguage.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace dh {

std::string ThatLanguage::FindTranslateByKey(const std::string& key) const {
    for (std::size_t i = 0; i < langsKeys.size(); ++i) {
        if (langsKeys[i] == key)
            return i < langsTranslates.size() ? langsTranslates[i] : std::string();
    }
    return std::string();
}

void ThatLanguage::LoadMe(std::vector<std::string> lk, std::vector<std::string> lt) {
    langsKeys = std::move(lk);
    langsTranslates = std::move(lt);
    if (Scene* scene = GetScene())
        scene->KeepAcrossScenes(&GetObject());
}

void ThatLanguage::EarlyStart() {
    Scene& scene = *GetScene();
    for (ThatLanguage* other : scene.FindAll<ThatLanguage>(true)) {
        // A second copy in the same scene has not had its early start yet, so it does not count as
        // an earlier store; the first of the two stays and the second gives way.
        if (other != this && !other->discarded_ && other->HasEarlyStarted()) {
            discarded_ = true;
            // Hidden at once so that nothing finds it before it is removed at the end of the frame.
            GetObject().SetActive(false);
            scene.Destroy(&GetObject());
            break;
        }
    }
    if (!discarded_)
        scene.KeepAcrossScenes(&GetObject());
    if (LanguageFileSource* languages = scene.Find<LanguageFileSource>())
        languages->SetUpAllLangFiles();
}

ThatLanguage* ThatLanguage::InScene(const Scene& scene) {
    // A discarded copy can still turn up until the end of the frame, so the mark decides here.
    for (ThatLanguage* store : scene.FindAll<ThatLanguage>(true)) {
        if (!store->discarded_)
            return store;
    }
    return nullptr;
}

}  // namespace dh
