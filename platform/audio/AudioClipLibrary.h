#pragma once
// The game's sound clips, by name. The same name always gives the same clip object.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace dh {

class AudioClipLibrary {
public:
    // Stores a clip under its name, replacing nothing: the first clip of a name stays.
    const AudioClip* Add(AudioClip clip);
    // The clip of that name, or nullptr (logged once per name).
    const AudioClip* Get(const std::string& name) const;
    bool Contains(const std::string& name) const { return clips_.count(name) > 0; }
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::unique_ptr<AudioClip>> clips_;
    mutable std::map<std::string, bool> reportedMissing_;
};

}  // namespace dh
