#include "platform/audio/AudioClipLibrary.h"

#include "platform/core/Log.h"

namespace dh {

const AudioClip* AudioClipLibrary::Add(AudioClip clip) {
    auto& slot = clips_[clip.name];
    if (!slot)
        slot = std::make_unique<AudioClip>(std::move(clip));
    return slot.get();
}

const AudioClip* AudioClipLibrary::Get(const std::string& name) const {
    auto it = clips_.find(name);
    if (it != clips_.end())
        return it->second.get();
    if (!reportedMissing_[name]) {
        reportedMissing_[name] = true;
        Log::Write("Sound clip not found: " + name);
    }
    return nullptr;
}

std::vector<std::string> AudioClipLibrary::Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : clips_)
        out.push_back(k);
    return out;
}

}  // namespace dh
