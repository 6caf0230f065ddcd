#pragma once
// The game's sound clips, by name. The same name always gives the same clip object. A clip may be
// given as the way to make it instead: it is then made the first time it is asked for, so a long
// one (music) takes memory only once something plays it.
#include <functional>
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
    // Stores how to make the clip `name`, made at its first Get; the first clip of a name stays.
    void AddLater(const std::string& name, std::function<AudioClip()> make);
    // The clip of that name (made now if it was given for later), or nullptr (logged once per
    // name). Made on the thread that asks: the game asks only from its main thread.
    const AudioClip* Get(const std::string& name) const;
    bool Contains(const std::string& name) const { return clips_.count(name) > 0 || later_.count(name) > 0; }
    // Whether the clip of that name is held as samples now.
    bool Made(const std::string& name) const { return clips_.count(name) > 0; }
    std::vector<std::string> Names() const;

private:
    // Filled by Get as clips given for later are made: a cache behind a const lookup.
    mutable std::map<std::string, std::unique_ptr<AudioClip>> clips_;
    mutable std::map<std::string, std::function<AudioClip()>> later_;
    mutable std::map<std::string, bool> reportedMissing_;
};

}  // namespace dh
