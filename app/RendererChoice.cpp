/*
 * Settles whether a window is drawn by the graphics card or in software. An explicit request is
 * answered at once; otherwise the program starts itself again with --probe-gpu, reads the child's
 * answer through a pipe and judges it. The child's side is PrintGpuProbe, whose output and exit
 * status RunProbe depends on.
 */
#include "app/RendererChoice.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>

#include "platform/backend/sdl/SdlBackend.h"

extern char** environ;

namespace dh {

namespace {

// The probe's one line, or "" when it could not run or did not answer in time.
std::string RunProbe() {
#ifdef __EMSCRIPTEN__
    return "";
#else
    int out[2];
    if (pipe(out) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Keeps the child's error output off the player's console.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // No shell and a fixed argument list: nothing from outside reaches a command line.
    char arg0[] = "duelhall", arg1[] = "--probe-gpu";
    char* argv[] = {arg0, arg1, nullptr};
    pid_t child = 0;
    // /proc/self/exe is the running binary itself, so neither PATH nor the working directory
    // matters. A failure comes back as the return value, not through errno.
    int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would never report end of file after the child
    // exits.
    close(out[1]);
    std::string answer;
    if (spawned == 0) {
        // One deadline for the whole answer: if the first piece takes 1.2 s, the next poll waits
        // at most 3.8 s.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        char buffer[512];
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{out[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) {
                kill(child, SIGKILL);
                answer.clear();
                break;
            }
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            answer.append(buffer, std::size_t(n));
            if (answer.size() > 4096)
                break;
        }
        int status = 0;
        // Also reaps a child killed above, which would otherwise stay a zombie.
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            answer.clear();
    }
    close(out[0]);
    // PrintGpuProbe ends its line with a newline, which must not reach the log text.
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    return answer;
#endif
}

}  // namespace

RendererChoice ChooseRenderer(const std::string& requested) {
    if (requested == "gpu")
        return {true, "Drawing with the graphics card's renderer (--renderer gpu)"};
    if (requested == "software")
        return {false, "Drawing in software, only what changes (--renderer software)"};
    std::string probe = RunProbe();
    if (SdlBackend::IsHardwareGpu(probe))
        return {true, "Drawing with the graphics card's renderer: " + probe};
    // An empty probe covers a failed start, a timeout and a non-zero exit alike; all of them end
    // in software drawing.
    return {false,
            "Drawing in software, only what changes: " +
                (probe.empty() ? std::string("no accelerated renderer") : "GL is emulated (" + probe + ")")};
}

int PrintGpuProbe() {
    std::string probe = SdlBackend::ProbeGpu();
    std::cout << probe << "\n";
    // The non-zero status tells RunProbe to discard the output.
    return probe.empty() ? 1 : 0;
}

}  // namespace dh
