/*
 * Runs the openssl tool as child processes: three short commands make the certificates, then a
 * long-lived one serves them. The constructor learns the server's port by polling its log file.
 * Any failure leaves port_ at 0 and a reason in why_, so callers check Started before using the
 * port. The destructor stops the server before dir_ removes the files it uses.
 */
#include "platform/support/TlsTestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

extern char** environ;

namespace dh::test {

namespace {

// The pointers borrow from the strings in arguments, which must stay unchanged until the spawn is
// done. The closing null marks the end of the list for posix_spawnp.
std::vector<char*> Argv(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

bool TlsTestServer::Run(const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    std::vector<char*> argv = Argv(arguments);
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // waitpid runs only if the spawn worked. A child ended by a signal counts as failed, just like
    // a non-zero exit code.
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why_ = "\"" + arguments[0] + " " + arguments[1] + "\" failed";
        return false;
    }
    return true;
}

TlsTestServer::TlsTestServer() {
    std::string d = dir_.Path().string() + "/";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // openssl reads it. Clients match an address against this entry.
    std::ofstream(d + "ext.cnf") << "subjectAltName=IP:127.0.0.1\n";
    // Each command needs the files of the one before: the authority, then the server's key and
    // request, then the signed certificate. The first failure stops the chain. -nodes leaves the
    // keys without a passphrase, so nothing prompts.
    bool made =
        Run({"openssl",
             "req",
             "-x509",
             "-newkey",
             "ec",
             "-pkeyopt",
             "ec_paramgen_curve:prime256v1",
             "-nodes",
             "-keyout",
             d + "ca.key",
             "-out",
             d + "ca.pem",
             "-days",
             "2",
             "-subj",
             "/CN=Duelhall test CA",
             "-addext",
             "basicConstraints=critical,CA:TRUE",
             "-addext",
             "keyUsage=critical,keyCertSign"}) &&
        Run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", d + "server.key", "-out", d + "server.csr", "-subj", "/CN=127.0.0.1"}) &&
        Run({"openssl", "x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
             "-CAcreateserial", "-out", d + "server.pem", "-days", "2", "-extfile", d + "ext.cnf"});
    if (!made)
        return;

    // Its output goes to a file: a pipe nobody reads would stall it, a closed one would kill it.
    std::string log = d + "server.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Actions run in order, so descriptor 1 is already the log when 2 is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Port 0 lets the system pick a free one, so parallel tests do not collide.
    std::vector<std::string> arguments = {"openssl",     "s_server",       "-accept",
                                          "127.0.0.1:0", "-cert",          d + "server.pem",
                                          "-key",        d + "server.key", "-www"};
    std::vector<char*> argv = Argv(arguments);
    int rc = posix_spawnp(&server_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // A failed spawn leaves the pid unspecified, and the destructor must not signal a
        // stranger.
        server_ = -1;
        why_ = "cannot start openssl s_server";
        return;
    }
    // It names the port it was given on a line "ACCEPT 127.0.0.1:<port>".
    std::string output;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(log);
        output.assign(std::istreambuf_iterator<char>(in), {});
        size_t at = output.find("ACCEPT 127.0.0.1:");
        size_t end = at == std::string::npos ? at : output.find('\n', at);
        if (end != std::string::npos)
            port_ = std::stoi(output.substr(at + 17, end - at - 17));
        else
            usleep(20000);
    }
    if (port_ == 0)
        why_ = "openssl s_server did not start: " + output;
}

TlsTestServer::~TlsTestServer() {
    // kill with -1 would signal every process it may reach. waitpid then reaps the child.
    if (server_ > 0) {
        kill(server_, SIGKILL);
        waitpid(server_, nullptr, 0);
    }
}

}  // namespace dh::test
