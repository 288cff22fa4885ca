// getch over the shared byte source: one key code per call.
#ifndef GAUSSCO1_PLATFORM_KEYBOARD_H
#define GAUSSCO1_PLATFORM_KEYBOARD_H

#include "platform/input_source.h"
#include "platform/key_decoder.h"

namespace platform {

// How long a terminal is given to deliver the rest of an escape sequence
// after ESC: a person sees a lone Esc act at once, and a sequence split by a
// slow remote link still arrives whole.
constexpr int kDefaultEscapeWaitMs = 100;
constexpr int kLongestEscapeWaitMs = 10000;

// The escape wait that the value of ESCDELAY (milliseconds, the terminal
// libraries' convention) asks for: a decimal number, at most
// kLongestEscapeWaitMs; the default when it is unset, empty or no number.
int escapeWaitMs(const char* escdelay);

class Keyboard {
public:
    // On a terminal an ESC followed at once by another key is that key's Alt
    // chord; on any other source it is Esc and then the key (see KeyDecoder).
    Keyboard(ByteSource& source, int escape_wait_ms);

    // The next key code (see KeyDecoder); 27 at the end of the input.
    int getch();

private:
    ByteSource& source_;
    int escapeWaitMs_;
    KeyDecoder decoder_;
};

}  // namespace platform

#endif
