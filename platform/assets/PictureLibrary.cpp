#include "platform/assets/PictureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/core/Log.h"

namespace dh {

namespace {
// Reads the intrinsic size from the root element's width/height (or viewBox).
void ReadSvgSize(Picture& p) {
    std::ifstream in(p.path);
    std::string head(2048, '\0');
    in.read(head.data(), long(head.size()));
    head.resize(std::size_t(in.gcount()));
    std::smatch m;
    static const std::regex viewBox(
        R"re(viewBox\s*=\s*"\s*[-\d.]+[\s,]+[-\d.]+[\s,]+([\d.]+)[\s,]+([\d.]+)\s*")re");
    static const std::regex width(R"re(<svg[^>]*\swidth\s*=\s*"([\d.]+)(px)?")re");
    static const std::regex height(R"re(<svg[^>]*\sheight\s*=\s*"([\d.]+)(px)?")re");
    // "[\d.]+" also takes ".", which std::stof throws on: a damaged file must not stop the game.
    auto number = [](const std::string& text, float& into) {
        char* end = nullptr;
        float value = std::strtof(text.c_str(), &end);
        if (end != text.c_str() && *end == '\0' && std::isfinite(value) && value >= 0)
            into = value;
    };
    if (std::regex_search(head, m, width))
        number(m[1], p.width);
    if (std::regex_search(head, m, height))
        number(m[1], p.height);
    if (std::regex_search(head, m, viewBox)) {
        std::smatch w, h;
        if (!std::regex_search(head, w, width))
            number(m[1], p.width);
        if (!std::regex_search(head, h, height))
            number(m[2], p.height);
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
    if (!reportedMissing_[name]) {
        reportedMissing_[name] = true;
        Log::Write("Picture not found: " + name);
    }
    return nullptr;
}

const Picture* PictureLibrary::Define(const std::string& name, float width, float height) {
    auto& slot = pictures_[name];
    if (!slot) {
        slot = std::make_unique<Picture>();
        slot->name = name;
        slot->width = width;
        slot->height = height;
    }
    return slot.get();
}

std::vector<std::string> PictureLibrary::Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : pictures_)
        out.push_back(k);
    return out;
}

}  // namespace dh
