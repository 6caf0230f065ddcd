#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/RendererChoice.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Pictures are drawn on worker threads in buffers of hundreds of kilobytes. By default each
    // thread gets an arena of its own and big buffers move from their own mappings into the
    // arenas after the first is freed; freed space then stays with the process. Two arenas and
    // a fixed threshold give it back.
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    dh::CommandLine options;
    std::string error;
    if (!dh::CommandLine::Parse(args, options, error)) {
        std::cerr << "duelhall: " << error << "\n\n" << dh::CommandLine::Usage();
        return 2;
    }
    if (options.help) {
        std::cout << "Duelhall " << DUELHALL_VERSION << " - a duel of collected characters.\n\n"
                  << dh::CommandLine::Usage();
        return 0;
    }
    if (options.probeGpu)
        return dh::PrintGpuProbe();
    if (options.version) {
        std::cout << "duelhall " << DUELHALL_VERSION << "\n";
        return 0;
    }
    return dh::GameApp(options, argc > 0 ? argv[0] : "duelhall").Run();
}
