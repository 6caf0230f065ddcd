/*
 * Keeps sound clips by name, either finished or as a function that makes the clip when Get first
 * asks for it. Get moves a name from the waiting map to the finished one, and Add goes through it
 * when a recipe is already waiting.
 */
#include "platform/audio/AudioClipLibrary.h"

#include "platform/core/Log.h"

namespace dh {

const AudioClip* AudioClipLibrary::Add(AudioClip clip) {
    // A waiting recipe wins: it is run now and the clip passed in is dropped.
    if (later_.count(clip.name))
        return Get(clip.name);
    auto& slot = clips_[clip.name];
    if (!slot)
        slot = std::make_unique<AudioClip>(std::move(clip));
    return slot.get();
}

void AudioClipLibrary::AddLater(const std::string& name, std::function<AudioClip()> make) {
    if (!Contains(name))
        later_.emplace(name, std::move(make));
}

const AudioClip* AudioClipLibrary::Get(const std::string& name) const {
    auto it = clips_.find(name);
    if (it != clips_.end())
        return it->second.get();
    if (auto later = later_.find(name); later != later_.end()) {
        // Taken out before it runs, so a recipe that asks for its own name gets nullptr instead of
        // recursing, and one that adds others cannot disturb the iterator.
        std::function<AudioClip()> make = std::move(later->second);
        later_.erase(later);
        auto clip = std::make_unique<AudioClip>(make());
        // The registered name replaces whatever the recipe set, so clip and key agree.
        clip->name = name;
        return (clips_[name] = std::move(clip)).get();
    }
    if (!reportedMissing_[name]) {
        reportedMissing_[name] = true;
        Log::Write("Sound clip not found: " + name);
    }
    return nullptr;
}

std::vector<std::string> AudioClipLibrary::Names() const {
    // Merging through a map sorts the names; no recipe is run.
    std::map<std::string, bool> all;
    for (auto& [k, v] : clips_)
        all[k] = true;
    for (auto& [k, v] : later_)
        all[k] = true;
    std::vector<std::string> out;
    for (auto& [k, v] : all)
        out.push_back(k);
    return out;
}

}  // namespace dh
