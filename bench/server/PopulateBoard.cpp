// lb-populate DIR COUNT [BOUND]: writes COUNT made-up players into the embedded store of DIR, the
// first BOUND of them bound to their secrets, for the HTTP benchmark (run-http-bench.sh).
#include <cstdio>
#include <string>

#include "BoardPopulator.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: lb-populate DIR COUNT [BOUND]\n");
        return 2;
    }
    std::string error;
    if (!dh::BoardPopulator::Populate(argv[1], std::stoul(argv[2]), error) ||
        (argc == 4 && !dh::BoardPopulator::BindFirst(argv[1], std::stoul(argv[3]), error))) {
        std::fprintf(stderr, "lb-populate: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
