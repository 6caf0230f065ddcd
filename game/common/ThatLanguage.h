#pragma once
// The language store: the keys and translations of the active language file, kept for the whole
// run. Every scene authors one; the first to start stays across scene switches and a later copy
// discards itself, so every text of the game is looked up in one place. Lookups scan the keys in
// file order, so when a file repeats a key its first translation wins.
#include <set>
#include <string>
#include <vector>

#include "game/common/StartupOrder.h"
#include "platform/core/Component.h"

namespace dh {

class Scene;

// The scene's language files, which fill the store once it knows whether it stays.
class LanguageFileSource {
public:
    virtual void SetUpAllLangFiles() = 0;

protected:
    ~LanguageFileSource() = default;
};

class ThatLanguage : public Component {
public:
    std::vector<std::string> langsKeys;
    std::vector<std::string> langsTranslates;

    // The translation of the first key equal to `key`; "" when there is none, when the key is the
    // file's unpaired last line, or before any file was loaded.
    std::string FindTranslateByKey(const std::string& key) const;
    // Replaces both lists as a whole and keeps the store across scene switches.
    void LoadMe(std::vector<std::string> lk, std::vector<std::string> lt);
    // One line for the screen when the chosen language's file could not be used and English
    // stands in for it; "" while the chosen file is in use.
    const std::string& FallbackNotice() const { return fallbackNotice_; }
    void SetFallbackNotice(std::string notice) { fallbackNotice_ = std::move(notice); }
    // True the first time a problem is told to the store that lives on, so that a broken file
    // is logged once a run and not on every screen that loads it.
    bool FirstTimeTold(const std::string& problem) { return told_.insert(problem).second; }

    // A copy that meets a store from an earlier scene hides and removes itself; either way the
    // scene's language file is then loaded into the store that stays.
    void EarlyStart() override;
    int ExecutionOrder() const override { return startup::kLanguageStore; }

    // The store that lives on in `scene`: the one kept from an earlier scene, else the scene's
    // own; nullptr when the scene has none.
    static ThatLanguage* InScene(const Scene& scene);

private:
    bool discarded_ = false;
    std::string fallbackNotice_;
    std::set<std::string> told_;
};

}  // namespace dh
