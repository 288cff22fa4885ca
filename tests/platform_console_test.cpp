// The console layer in a process of its own (the key probe), with standard
// input and output on pipes: std::cin, std::cout, getch and clrscr wired up
// by Console, and the screen's code page chosen by the locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct ProbeRun {
    std::string out;
    int status = -1;
};

// Runs the probe with `input` on stdin (or stdin closed) and the given
// environment; a probe that hangs is ended by SIGALRM.
ProbeRun runProbe(const std::string& input, const std::vector<std::string>& env, bool close_stdin = false)
{
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        if (close_stdin)
            ::close(0);
        std::vector<char*> envp;
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(KEY_PROBE), nullptr};
        ::alarm(30);
        ::execve(KEY_PROBE, argv, envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        ADD_FAILURE() << "could not write the input";
    ::close(in[1]);
    ProbeRun run;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0)
        run.out.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    ::waitpid(child, &run.status, 0);
    return run;
}

// The probe's output without its "pid N" line.
std::string withoutPid(const std::string& out)
{
    const std::size_t start = out.find("pid ");
    if (start == std::string::npos)
        return out;
    const std::size_t end = out.find('\n', start);
    return out.substr(0, start) + out.substr(end + 1);
}

const std::vector<std::string> kUtf8Env = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};

TEST(ConsoleTest, PipedKeysAndNames)
{
    const ProbeRun run = runProbe("1sys.txt a.txt\nx1y\x1b", kUtf8Env);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.out;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    // No terminal: clrscr writes nothing, so the output starts with the banner.
    EXPECT_EQ(withoutPid(run.out),
              "Решение\n"
              "key 49\nname:\nname=[sys.txt]\n"
              "key 120\n"
              "key 49\nname:\nname=[a.txt]\n"
              "key 121\n"
              "key 27\nend\n");
}

TEST(ConsoleTest, EndOfInputAtTheName)
{
    const ProbeRun run = runProbe("1", kUtf8Env);
    EXPECT_EQ(withoutPid(run.out), "Решение\nkey 49\nname:\nname failed []\nkey 27\nend\n");
}

TEST(ConsoleTest, NoStandardInputAtAll)
{
    const ProbeRun run = runProbe("", kUtf8Env, true);
    EXPECT_EQ(withoutPid(run.out), "Решение\nkey 27\nend\n");
}

TEST(ConsoleTest, ScreenIsUtf8InAUtf8Locale)
{
    for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=C"}) {
        const ProbeRun run = runProbe("\x1b", {"PATH=/usr/bin:/bin", locale});
        EXPECT_EQ(run.out.substr(0, 15), "Решение\n") << locale;
    }
}

TEST(ConsoleTest, ScreenIsCp866InACp866Locale)
{
    const TempDir temp;
    const std::string dir = temp.path().string();
    const std::string command = "localedef -i ru_RU -f IBM866 '" + dir + "/ru_RU.IBM866' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "cannot build a CP866 locale here";
    const ProbeRun run = runProbe("\x1b", {"PATH=/usr/bin:/bin", "LOCPATH=" + dir, "LC_ALL=ru_RU.IBM866"});
    EXPECT_EQ(run.out.substr(0, 8), "\x90\xA5\xE8\xA5\xAD\xA8\xA5\n");
    EXPECT_NE(run.out.find("key 27\nend\n"), std::string::npos);
}

}  // namespace
