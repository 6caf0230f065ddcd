#include "platform/assets/PictureLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"

namespace dh {

namespace {
// The value of attribute `name` in a start tag, or nullptr: `name` follows white space and is
// followed by = and a double quote, white space allowed around the =.
const char* Attribute(const std::string& tag, const char* name) {
    const std::size_t length = std::strlen(name);
    for (std::size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1])))
            continue;
        std::size_t i = at + length;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (i < tag.size() && tag[i] == '"')
            return tag.c_str() + i + 1;
    }
    return nullptr;
}

// A plain non-negative number ("12", "12.5", "12px") at `text`, as the patterns of the art
// files allow; false for anything else (a percentage, a unit other than px).
bool Length(const char* text, float& out) {
    const char* end = text;
    while (std::isdigit(static_cast<unsigned char>(*end)) || *end == '.')
        ++end;
    if (end == text || !(*end == '"' || (end[0] == 'p' && end[1] == 'x' && end[2] == '"')))
        return false;
    out = std::strtof(text, nullptr);
    return true;
}

// Reads the intrinsic size from the root element's width/height (or viewBox).
void ReadSvgSize(Picture& p) {
    std::ifstream in(p.path);
    std::string head(2048, '\0');
    in.read(head.data(), long(head.size()));
    head.resize(std::size_t(in.gcount()));
    // The root element's start tag.
    std::size_t open = head.find("<svg");
    if (open == std::string::npos)
        return;
    std::string tag = head.substr(open, head.find('>', open) - open);
    float w = 0, h = 0;
    bool hasW = false, hasH = false;
    if (const char* v = Attribute(tag, "width"); v && Length(v, w))
        p.width = w, hasW = true;
    if (const char* v = Attribute(tag, "height"); v && Length(v, h))
        p.height = h, hasH = true;
    if (const char* v = Attribute(tag, "viewBox")) {
        // min-x min-y width height, apart by white space or commas.
        float box[4];
        char* at = const_cast<char*>(v);
        int n = 0;
        for (; n < 4; ++n) {
            while (std::isspace(static_cast<unsigned char>(*at)) || (n > 0 && *at == ','))
                ++at;
            char* end = nullptr;
            box[n] = std::strtof(at, &end);
            if (end == at)
                break;
            at = end;
        }
        if (n == 4 && box[2] >= 0 && box[3] >= 0) {
            if (!hasW)
                p.width = box[2];
            if (!hasH)
                p.height = box[3];
        }
    }
}
}  // namespace

void PictureLibrary::ScanFolder(const std::string& artDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(artDir, ec)) {
        Log::Write("Art folder not found: " + artDir);
        return;
    }
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(artDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".svg")
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the file that wins a shared name the same on
    // each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::string name = f.stem().string();
        auto known = pictures_.find(name);
        if (known != pictures_.end()) {
            // Scanning a folder again changes nothing; a second file of the same name is a mistake.
            if (known->second->path != f.string())
                Log::Write("Picture name used twice, keeping the first: " + f.string());
            continue;
        }
        auto p = std::make_unique<Picture>();
        p->name = name;
        p->path = f.string();
        ReadSvgSize(*p);
        pictures_[name] = std::move(p);
    }
}

const Picture* PictureLibrary::Get(const std::string& name) const {
    auto it = pictures_.find(name);
    if (it != pictures_.end())
        return it->second.get();
    // The lookup adds the name with false, so the first miss logs and later ones stay quiet. The
    // map is mutable for this.
    if (!reportedMissing_[name]) {
        reportedMissing_[name] = true;
        Log::Write("Picture not found: " + name);
    }
    return nullptr;
}

const Picture* PictureLibrary::Define(const std::string& name, float width, float height) {
    auto& slot = pictures_[name];
    // For a name already known, the given size is ignored.
    if (!slot) {
        slot = std::make_unique<Picture>();
        slot->name = name;
        slot->width = width;
        slot->height = height;
    }
    return slot.get();
}

// Names come out in ascending order, the map's own.
std::vector<std::string> PictureLibrary::Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : pictures_)
        out.push_back(k);
    return out;
}

}  // namespace dh
