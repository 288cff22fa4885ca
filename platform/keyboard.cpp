/*
 * Joins the key decoder to the shared byte source: each getch wraps the source in a short-lived
 * adapter, through which the decoder waits for a key's first byte and gives later ones only the
 * escape wait. Unread bytes stay in the source, a pending scan code in the decoder.
 */
#include "platform/keyboard.h"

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

int escapeWaitMs(const char* escdelay)
{
    if (escdelay == nullptr || *escdelay == '\0')
        return kDefaultEscapeWaitMs;
    long value = 0;
    for (const char* p = escdelay; *p; ++p) {
        if (*p < '0' || *p > '9')
            return kDefaultEscapeWaitMs;
        // Digits past the limit are checked but no longer added, so value stays at or below 100009
        // and cannot overflow.
        if (value <= kLongestEscapeWaitMs)
            value = value * 10 + (*p - '0');
    }
    return value > kLongestEscapeWaitMs ? kLongestEscapeWaitMs : static_cast<int>(value);
}

Keyboard::Keyboard(ByteSource& source, int escape_wait_ms)
    : source_(source), escapeWaitMs_(escape_wait_ms), decoder_(source.isTerminal())
{
}

int Keyboard::getch()
{
    SourceKeyBytes bytes(source_, decoder_.hasPending() ? 0 : escapeWaitMs_);
    return decoder_.read(bytes);  // a pending scan code reads no byte
}

}  // namespace platform
