// Draws an SVG picture into a square PNG with the desktop build's own picture code: the web
// build's installable icons (the browser draws the game's pictures itself, but an installed
// app's icon must be a file).
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/backend/sdl/PictureSource.h"
#include "platform/backend/sdl/PngFile.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: duelhall-icon SVG SIZE OUT.png\n";
        return 2;
    }
    const std::filesystem::path svg = argv[1];
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 1024) {
        std::cerr << "duelhall-icon: an icon is 16 to 1024 pixels\n";
        return 2;
    }
    dh::PictureLibrary library;
    library.ScanFolder(svg.parent_path().string());
    const dh::Picture* picture = library.Get(svg.stem().string());
    dh::PictureSource::Handle* handle = picture ? dh::PictureSource::Open(*picture) : nullptr;
    std::vector<std::uint32_t> pixels;
    bool ok = handle && dh::PictureSource::Draw(handle, *picture, size, size, false, pixels);
    dh::PictureSource::Release(handle);
    if (!ok || !dh::PngFile::Save(argv[3], pixels, size, size)) {
        std::cerr << "duelhall-icon: could not draw " << svg << " into " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
