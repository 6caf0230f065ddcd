// lb-populate DIR COUNT [BOUND [PROGRESS_FILE [FROM]]]: writes COUNT made-up players into the
// embedded store of DIR, the first BOUND of them bound to their secrets, for the HTTP benchmark
// (run-http-bench.sh); with PROGRESS_FILE, each of them from the FROM-th on (default all) also
// gets that file's text as their verified progress.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "BoardPopulator.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 6) {
        std::fprintf(stderr, "usage: lb-populate DIR COUNT [BOUND [PROGRESS_FILE [FROM]]]\n");
        return 2;
    }
    std::string error;
    size_t count = std::stoul(argv[2]);
    if (!dh::BoardPopulator::Populate(argv[1], count, error) ||
        (argc >= 4 && !dh::BoardPopulator::BindFirst(argv[1], std::stoul(argv[3]), error))) {
        std::fprintf(stderr, "lb-populate: %s\n", error.c_str());
        return 1;
    }
    if (argc >= 5) {
        std::ifstream in(argv[4], std::ios::binary);
        std::string progress((std::istreambuf_iterator<char>(in)), {});
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "lb-populate: cannot read %s\n", argv[4]);
            return 1;
        }
        size_t from = argc == 6 ? std::stoul(argv[5]) : 0;
        if (!dh::BoardPopulator::PopulateProgress(argv[1], from, count, progress, error)) {
            std::fprintf(stderr, "lb-populate: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
