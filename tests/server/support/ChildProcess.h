#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dh::test {

// A program started for a test, with its standard error collected so that the test can wait for
// a line (the server's "ready on ...") and read the log afterwards. Killed when dropped.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // environment entries "NAME=value" are added to this process's environment.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& environment = {});

    // Waits until the collected output holds text; the output so far when it does.
    std::optional<std::string> WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);

    void Signal(int signal);
    // The exit status, or nullopt when the process is still running after timeout. A process
    // ended by a signal gives 128 + the signal number.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

    std::string Output();
    pid_t Pid() const { return pid_; }

private:
    void Reap();

    pid_t pid_ = -1;
    int outputFd_ = -1;
    std::optional<int> status_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
};

}  // namespace dh::test
