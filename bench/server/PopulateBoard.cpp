// lb-populate DIR COUNT [BOUND] [PROGRESS_FILE]: writes COUNT made-up players into the embedded
// store of DIR, for the HTTP benchmark (run-http-bench.sh). With BOUND (a number), the first BOUND
// of them are bound to their secrets; with PROGRESS_FILE, each of them also gets that file's text
// as their verified progress.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "BoardPopulator.h"

namespace {

bool IsNumber(const char* text) {
    std::string value(text);
    return !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5 || (argc == 5 && !IsNumber(argv[3]))) {
        std::fprintf(stderr, "usage: lb-populate DIR COUNT [BOUND] [PROGRESS_FILE]\n");
        return 2;
    }
    std::string error;
    size_t count = std::stoul(argv[2]);
    const char* bound = argc >= 4 && IsNumber(argv[3]) ? argv[3] : nullptr;
    const char* progressFile = argc == 5 ? argv[4] : argc == 4 && !bound ? argv[3] : nullptr;
    if (!dh::BoardPopulator::Populate(argv[1], count, error) ||
        (bound && !dh::BoardPopulator::BindFirst(argv[1], std::stoul(bound), error))) {
        std::fprintf(stderr, "lb-populate: %s\n", error.c_str());
        return 1;
    }
    if (progressFile) {
        std::ifstream in(progressFile, std::ios::binary);
        std::string progress((std::istreambuf_iterator<char>(in)), {});
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "lb-populate: cannot read %s\n", progressFile);
            return 1;
        }
        if (!dh::BoardPopulator::PopulateProgress(argv[1], count, progress, error)) {
            std::fprintf(stderr, "lb-populate: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
