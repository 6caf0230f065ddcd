#pragma once
// The game's pictures, by name. A picture's name is its art file's name without the extension;
// asking for the same name always gives the same picture object, so pictures can be compared by
// pointer (the avatar number is found that way).
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dh {

struct Picture {
    std::string name;
    std::string path;   // the SVG file; empty for a picture made in code
    float width = 100;  // intrinsic size in reference pixels
    float height = 100;
};

class PictureLibrary {
public:
    // Finds every *.svg below `artDir`; later folders do not replace earlier names.
    void ScanFolder(const std::string& artDir);
    // The picture of that name, or nullptr (logged once per name) when there is none.
    const Picture* Get(const std::string& name) const;
    bool Has(const std::string& name) const { return pictures_.count(name) > 0; }
    // Adds or returns a picture that has no file (tests, generated art).
    const Picture* Define(const std::string& name, float width = 100, float height = 100);
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::unique_ptr<Picture>> pictures_;
    mutable std::map<std::string, bool> reportedMissing_;
};

}  // namespace dh
