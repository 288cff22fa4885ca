#include "platform/progress_line.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/cp866.h"
#include "platform/output_buffer.h"
#include "platform/terminal_type.h"

namespace platform {

namespace {

constexpr auto kQuietTime = std::chrono::milliseconds(1000);
constexpr auto kRedrawTime = std::chrono::milliseconds(250);
constexpr char kErase[] = "\r\x1b[K";

// Whether a progress line is on the terminal now, for a signal handler.
std::atomic<bool> g_lineShown{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void writeToStandardError(const std::string& bytes) { writeAll(STDERR_FILENO, bytes.data(), bytes.size()); }

}  // namespace

// The label is in the screen's character set, like every other screen text.
ProgressLine::ProgressLine(std::string label, std::function<double()> done)
    : label_(std::move(label)), done_(std::move(done))
{
    // A dumb terminal cannot take the line back.
    if (!::isatty(2) || !takesCursorSequences(std::getenv("TERM")))
        return;
    label_ = inScreenCharset(label_);
    // Without the memory for a thread of its own there is no line: the work
    // goes on without it.
    try {
        ticker_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
    }
}

ProgressLine::~ProgressLine()
{
    if (!ticker_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    ticker_.join();
    if (shown_) {
        g_lineShown = false;
        writeToStandardError(kErase);
    }
}

void ProgressLine::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, kQuietTime, [this] { return stopping_; }))
        return;
    do {
        double fraction = done_();
        int percent = static_cast<int>(std::floor(std::fmin(std::fmax(fraction, 0.0), 1.0) * 100.0));
        draw(label_ + " " + std::to_string(percent) + "%");
    } while (!wake_.wait_for(lock, kRedrawTime, [this] { return stopping_; }));
}

void ProgressLine::draw(const std::string& text)
{
    shown_ = true;
    g_lineShown = true;
    writeToStandardError("\r" + text + "\x1b[K\r");
}

void eraseProgressLineNow()
{
    if (g_lineShown) {
        const ssize_t ignored = ::write(2, kErase, sizeof kErase - 1);
        (void)ignored;
    }
}

}  // namespace platform
