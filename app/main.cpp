#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/RendererChoice.h"

int main(int argc, char** argv) {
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
