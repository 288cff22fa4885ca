#include "keyboard.h"

#include <optional>

namespace platform {

namespace {

class SourceKeyBytes : public KeyBytes {
public:
    SourceKeyBytes(ByteSource& source, int wait_ms) : source_(source), waitMs_(wait_ms) {}
    int next() override { return source_.takeByte(); }
    int following() override { return source_.takeByteIfReady(waitMs_); }
    void putBack() override { source_.putBack(); }

private:
    ByteSource& source_;
    int waitMs_;
};

}  // namespace

Keyboard::Keyboard(ByteSource& source, TerminalGuard* terminal)
    : source_(source), terminal_(terminal && terminal->isTerminal() && source.isTerminal() ? terminal : nullptr)
{
}

int Keyboard::getch()
{
    if (decoder_.hasPending()) {
        SourceKeyBytes none(source_, 0);
        return decoder_.read(none);  // the scan code of the last key, no byte read
    }
    SourceKeyBytes bytes(source_, kEscapeWaitMs);
    std::optional<TerminalGuard::KeyMode> key_mode;
    if (terminal_)
        key_mode.emplace(*terminal_);
    return decoder_.read(bytes);
}

}  // namespace platform
