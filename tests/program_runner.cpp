/*
 * Runs a program through /bin/sh in a forked child, feeding its standard input and gathering its
 * standard output over two pipes. The child sets up descriptors, directory, privileges,
 * environment and redirections, in that order, and then execs. Meanwhile the parent loops on
 * poll() until the output ends or the deadline passes, and reaps the child last. A setup step that
 * fails in the child reaches the caller as an exit status from 124 to 127.
 */
#include "tests/program_runner.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Drops root's power over file permissions from this process and from what it
// executes: from the bounding set (an exec by root would grant the
// capabilities again otherwise) and from the current sets.
bool dropPermissionOverride()
{
    const int kDropped[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
    for (int cap : kDropped)
        if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0)
            return false;
    // Version 3 of the interface passes 64 capability bits as two 32-bit structs, hence the array
    // of two; pid 0 means the caller. The sets are read first so that the other capabilities are
    // written back unchanged.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int cap : kDropped) {
        const unsigned bit = 1u << cap;  // both are below 32
        data[0].effective &= ~bit;
        data[0].permitted &= ~bit;
        data[0].inheritable &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

std::string runWrapper()
{
    // getenv gives null for an unset variable, from which no std::string may be built.
    const char* wrapper = std::getenv("GAUSSCO1_RUN_UNDER");
    return wrapper ? wrapper : "";
}

ProgramRun runProgram(const std::string& program, const fs::path& dir, const std::string& input,
                      const ProgramOptions& options)
{
    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0)
        throw std::runtime_error("pipe failed");

    const std::string wrapper = options.wrapper.empty() ? runWrapper() : options.wrapper;
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The child must also close its copy of in_pipe[1]: while it held a write end, its own
        // standard input would never reach the end.
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        // The ids change only if dropping the capabilities fails. The group goes first, since
        // after setuid the process may no longer change it.
        if (options.permissionsApply && geteuid() == 0 && !dropPermissionOverride()
            && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        env.insert(env.end(), options.env.begin(), options.env.end());
        // envp points into the strings of env, so env must be complete before this loop; a later
        // insertion could move them.
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        auto redirect = [](const std::string& name, int fd) {
            const int f = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (f < 0 || dup2(f, fd) < 0)
                _exit(124);
            close(f);
        };
        if (!options.errorFile.empty())
            redirect(options.errorFile, 2);
        if (!options.outputFile.empty())
            redirect(options.outputFile, 1);
        // The shell splits the wrapper into words, while program and arguments arrive as $0 and $@
        // and keep their spaces: "valgrind -q" gives exec valgrind -q "$0" "$@". Through exec the
        // command takes over the shell's pid, the one that is killed and waited for.
        std::string command = options.shellPrefix + " exec " + wrapper + " \"$0\" \"$@\"";
        std::vector<std::string> argv = {"sh", "-c", command, program};
        argv.insert(argv.end(), options.args.begin(), options.args.end());
        std::vector<char*> argp;
        for (auto& a : argv)
            argp.push_back(a.data());
        argp.push_back(nullptr);
        execve("/bin/sh", argp.data(), envp.data());
        _exit(127);
    }
    close(in_pipe[0]);
    // Without this the parent's own write end would keep read() from ever reporting the end of the
    // output.
    close(out_pipe[1]);
    // Writing to a program that has already exited then fails with EPIPE, handled below, instead
    // of killing the test process.
    signal(SIGPIPE, SIG_IGN);

    ProgramRun run;
    std::size_t written = 0;
    if (options.closeStdin || input.empty()) {
        close(in_pipe[1]);
        in_pipe[1] = -1;
    } else {
        // A blocking write of a large input could deadlock with a program that is itself blocked
        // on a full output pipe.
        fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    char buffer[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        // revents start at 0, so after an EINTR neither branch below runs and the loop polls
        // again.
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {in_pipe[1], POLLOUT, 0}};
        int count = in_pipe[1] >= 0 ? 2 : 1;
        if (poll(fds, count, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in_pipe[1], input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN) {
                close(in_pipe[1]);
                in_pipe[1] = -1;
            } else if (written == input.size()) {
                close(in_pipe[1]);
                in_pipe[1] = -1;
            }
        }
        // The end of the output may come as POLLHUP alone; read() then returns 0 and ends the
        // loop.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            run.screen.append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (in_pipe[1] >= 0)
        close(in_pipe[1]);
    close(out_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
