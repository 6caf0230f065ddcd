/*
 * Runs a test's helper program through posix_spawn and gathers what it writes to standard output
 * and standard error. Start opens a pipe, spawns the program and hands the read end to a reader
 * thread, which appends to a buffer that the waiting and reading calls share under mutex_. The
 * exit status is stored the first time Wait reaps the process, and from then on it stops further
 * signals and answers later waits.
 */
#include "support/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstring>

extern char** environ;

namespace dh::test {

ChildProcess::~ChildProcess() {
    // Killing comes before joining because the reader thread ends only when the pipe closes. A
    // successful Wait has already joined it, hence the joinable test below.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        Wait(std::chrono::seconds(10));
    }
    if (reader_.joinable()) {
        reader_.join();
    }
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
    int fds[2];
    // Close-on-exec keeps the original descriptors out of the child; the copies made by dup2 below
    // do not carry the flag and survive the exec.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<std::string> argStorage{program};
    argStorage.insert(argStorage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only after argStorage is complete, since growing the vector could move
    // the strings they point into.
    for (auto& arg : argStorage) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStorage;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        envStorage.emplace_back(*entry);
    }
    envStorage.insert(envStorage.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& entry : envStorage) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    // The child must not inherit the test's blocked signals.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    int result = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    if (result != 0) {
        ::close(fds[0]);
        // posix_spawn may leave any value in pid_ on failure, so it is put back to the value that
        // Signal and the destructor ignore.
        pid_ = -1;
        return false;
    }
    outputFd_ = fds[0];
    // Reading from the start keeps a talkative child from blocking on a full pipe. The lock is
    // held for the append, not for the blocking read.
    reader_ = std::thread([this] {
        char buffer[4096];
        for (;;) {
            ssize_t got = ::read(outputFd_, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            std::lock_guard lock(mutex_);
            output_.append(buffer, static_cast<size_t>(got));
            changed_.notify_all();
        }
        ::close(outputFd_);
    });
    return true;
}

std::optional<std::string> ChildProcess::WaitForOutput(const std::string& text,
                                                       std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The whole buffer is searched each time, so text split over two reads is still found, and
    // text that arrived before the call returns at once.
    bool found = changed_.wait_for(lock, timeout, [&] { return output_.find(text) != std::string::npos; });
    if (!found) {
        return std::nullopt;
    }
    return output_;
}

void ChildProcess::Signal(int signal) {
    // Once reaped, the pid may belong to another process, so nothing is sent after status_ is set.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, signal);
    }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int raw = 0;
        pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            // An exit code of 3 stays 3, while death by SIGKILL (9) becomes 137.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            // The process is gone, so its end of the pipe is closed: once the reader has seen the
            // end, Output() holds everything the process wrote, up to its last line.
            if (reader_.joinable()) {
                // mutex_ must not be held here, because the reader may still need it to append its
                // last block.
                reader_.join();
            }
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

std::string ChildProcess::Output() {
    std::lock_guard lock(mutex_);
    return output_;
}

}  // namespace dh::test
