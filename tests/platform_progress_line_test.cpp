// The progress line: shown on a terminal only after the work has gone on for
// a while, erased when it ends, and never shown for short work or when
// standard error is not a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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

}  // namespace
