// Rasterises every SVG picture under a content folder into a picture pack, with the desktop
// build's own picture code, for the browser build (which has no SVG renderer). A picture is
// packed at `scale` times its size in reference pixels (2: crisp on a screen of twice the
// reference canvas); the browser scales it to the size it is drawn.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/backend/sdl/PictureSource.h"
#include "platform/backend/sdl/PngFile.h"
#include "platform/backend/web/PicturePack.h"

namespace {

// Draws one SVG as a square PNG of size by size pixels. The library finds pictures by name, so the
// SVG's folder is scanned first and the file's stem is then looked up. Returns the process exit
// code.
int DrawIcon(const std::filesystem::path& svg, int size, const std::string& outPath) {
    dh::PictureLibrary library;
    library.ScanFolder(svg.parent_path().string());
    const dh::Picture* picture = library.Get(svg.stem().string());
    dh::PictureSource::Handle* handle = picture ? dh::PictureSource::Open(*picture) : nullptr;
    std::vector<std::uint32_t> pixels;
    bool ok = handle && dh::PictureSource::Draw(handle, *picture, size, size, false, pixels);
    dh::PictureSource::Release(handle);
    if (!ok || !dh::PngFile::Save(outPath, pixels, size, size)) {
        std::cerr << "duelhall-picture-pack: could not draw " << svg << " into " << outPath << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--icon") {
        // Text that is not a number becomes 0 here and is turned away by the lower bound.
        int size = std::atoi(argv[3]);
        if (size < 16 || size > 1024) {
            std::cerr << "duelhall-picture-pack: an icon is 16 to 1024 pixels\n";
            return 2;
        }
        return DrawIcon(argv[2], size, argv[4]);
    }
    if (argc < 3) {
        std::cerr << "usage: duelhall-picture-pack CONTENT_DIR OUT_FILE [SCALE]\n"
                  << "       duelhall-picture-pack --icon SVG SIZE OUT.png\n";
        return 2;
    }
    // Made absolute and normalised so that the keys below can be worked out by comparing paths as
    // text.
    const std::filesystem::path content = std::filesystem::absolute(argv[1]).lexically_normal();
    const std::string outPath = argv[2];
    const double scale = argc > 3 ? std::atof(argv[3]) : 2.0;
    // Written as a negated range so that NaN, which fails every comparison, is refused along with
    // 0 and negative values.
    if (!(scale > 0 && scale <= 8)) {
        std::cerr << "duelhall-picture-pack: scale must be above 0 and at most 8\n";
        return 2;
    }
    dh::PictureLibrary library;
    library.ScanFolder((content / "art").string());
    // The header needs the number of packed pictures, known only after the loop, so the entries
    // gather in a separate buffer and are joined to it afterwards.
    std::vector<std::uint8_t> body;
    std::uint32_t count = 0;
    int failed = 0;
    for (const std::string& name : library.Names()) {
        const dh::Picture* picture = library.Get(name);
        // A picture with no file behind it is passed over without counting as a failure.
        if (!picture || picture->path.empty())
            continue;
        // The key is the path below the content folder with forward slashes on every platform:
        // /work/content/art/star.svg under /work/content becomes art/star.svg.
        std::string key = std::filesystem::path(picture->path).lexically_relative(content).generic_string();
        // Rounds to whole pixels but never down to nothing: at scale 2 a width of 33.3 gives 67,
        // and 0.2 gives 1 instead of 0.
        int w = std::max(1, int(std::lround(picture->width * scale)));
        int h = std::max(1, int(std::lround(picture->height * scale)));
        dh::PictureSource::Handle* handle = dh::PictureSource::Open(*picture);
        std::vector<std::uint32_t> pixels;
        bool ok = handle && dh::PictureSource::Draw(handle, *picture, w, h, false, pixels);
        dh::PictureSource::Release(handle);
        if (!ok) {
            std::cerr << "duelhall-picture-pack: could not draw " << picture->path << "\n";
            // One bad picture does not stop the run. The pack is still written with the others,
            // and the exit code of 1 at the end reports the loss.
            ++failed;
            continue;
        }
        dh::PicturePack::Append(body, key, w, h, pixels);
        ++count;
    }
    std::vector<std::uint8_t> out = dh::PicturePack::Header(count);
    out.insert(out.end(), body.begin(), body.end());
    // Writing beside the target leaves an existing pack in place if the write fails, and keeps the
    // later rename within one folder.
    std::string tmp = outPath + ".tmp";
    {
        std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        if (!file) {
            std::cerr << "duelhall-picture-pack: could not write " << outPath << "\n";
            return 1;
        }
    }
    // The stream's block has ended by now, so the file is flushed and closed before it takes the
    // final name.
    std::filesystem::rename(tmp, outPath);
    std::cout << "packed " << count << " pictures, " << out.size() << " bytes\n";
    return failed ? 1 : 0;
}
