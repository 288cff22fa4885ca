// getch over the shared byte source: one key code per call.
#ifndef PLATFORM_KEYBOARD_H
#define PLATFORM_KEYBOARD_H

#include "input_source.h"
#include "key_decoder.h"
#include "terminal.h"

namespace platform {

// How long a terminal is given to deliver the rest of an escape sequence
// after ESC; a lone Esc key sends nothing more.
constexpr int kEscapeWaitMs = 40;

class Keyboard {
public:
    // terminal: the guard whose key mode is used while a key is read on a
    // terminal; null when the source is no terminal.
    Keyboard(ByteSource& source, TerminalGuard* terminal);

    // The next key code (see KeyDecoder); 27 at the end of the input.
    int getch();

private:
    ByteSource& source_;
    TerminalGuard* terminal_;
    KeyDecoder decoder_;
};

}  // namespace platform

#endif
