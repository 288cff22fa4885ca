// The progress line: shown on a terminal only after the work has gone on for
// a while, erased when it ends, and never shown for short work or when
// standard error is not a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/progress_line.h"

namespace {

// Standard error redirected to a pseudo-terminal (or a pipe) for one test.
class StderrTo {
public:
    explicit StderrTo(bool terminal)
    {
        if (terminal) {
            EXPECT_EQ(openpty(&reader_, &writer_, nullptr, nullptr, nullptr), 0);
        } else {
            int fds[2];
            EXPECT_EQ(pipe(fds), 0);
            reader_ = fds[0];
            writer_ = fds[1];
        }
        saved_ = dup(2);
        dup2(writer_, 2);
    }
    ~StderrTo()
    {
        dup2(saved_, 2);
        close(saved_);
        close(writer_);
        close(reader_);
    }
    std::string written()
    {
        fcntl(reader_, F_SETFL, O_NONBLOCK);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(reader_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    int reader_ = -1;
    int writer_ = -1;
    int saved_ = -1;
};

TEST(ProgressLine, LongWorkOnATerminalIsShownThenErased)
{
    StderrTo terminal(true);
    {
        platform::ProgressLine progress("Решение СЛАУ", [] { return 0.427; });
        std::this_thread::sleep_for(std::chrono::milliseconds(1400));
    }
    std::string text = terminal.written();
    EXPECT_EQ(text.rfind("\rРешение СЛАУ 42%\x1b[K\r", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\r\x1b[K") << text;
}

TEST(ProgressLine, ShortWorkShowsNothing)
{
    StderrTo terminal(true);
    {
        platform::ProgressLine progress("Решение СЛАУ", [] { return 0.5; });
    }
    EXPECT_EQ(terminal.written(), "");
}

TEST(ProgressLine, NothingWhenStandardErrorIsNoTerminal)
{
    StderrTo pipe(false);
    {
        platform::ProgressLine progress("Решение СЛАУ", [] { return 0.5; });
        std::this_thread::sleep_for(std::chrono::milliseconds(1400));
    }
    EXPECT_EQ(pipe.written(), "");
}

// Where no thread can be had (the address space is used up to its limit),
// the work goes on without the line instead of ending the program.
TEST(ProgressLine, NoThreadForItShowsNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StderrTo terminal(true);
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // A megabyte more than in use: no room for a thread's stack.
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1 << 20);
        const rlimit tight{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &tight) != 0)
            _exit(3);
        // Stacks of threads that have ended are kept for new ones: threads
        // that never end take them, until none is left.
        std::vector<std::thread> holders;
        try {
            while (holders.size() < 1000)
                holders.emplace_back([] { pause(); });
            _exit(4);  // the limit left room for threads after all
        } catch (const std::system_error&) {
        }
        {
            platform::ProgressLine progress("Решение СЛАУ", [] { return 0.5; });
            std::this_thread::sleep_for(std::chrono::milliseconds(1400));
        }
        _exit(terminal.written().empty() ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
