// The typed line on a terminal, edited with libedit (BSD licence) as on a
// command line: cursor keys, Home/End, Delete and Backspace, Ctrl-U/Ctrl-W,
// Up/Down through the lines typed earlier in this run (kept in memory only),
// Tab completion of file names and Esc to erase the line; other keys without
// a character do nothing.
#ifndef GAUSSCO1_PLATFORM_LINE_EDITOR_H
#define GAUSSCO1_PLATFORM_LINE_EDITOR_H

#include <memory>
#include <string>

#include "platform/input_source.h"

namespace platform {

// Reads its keys from `source` (a terminal), so that keys typed ahead and
// bytes given back by the key reader come first, and draws the line on
// standard output. Keys are decoded as getch decodes them (ESC followed by
// nothing within escape_wait_ms is Esc). The terminal must be in its modes as found while a line
// is read (libedit sets its own from them and puts them back).
class LineEditor {
public:
    LineEditor(ByteSource& source, int escape_wait_ms);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // The line as typed, byte for byte, with its '\n'; false at the end of
    // the input (Ctrl-D on an empty line).
    bool readLine(std::string& line);

    // Draws the line being typed again, where the cursor is (the screen
    // around it has just been drawn again); nothing outside readLine.
    void redraw();

    struct Parts;  // libedit's state

private:
    std::unique_ptr<Parts> parts_;
};

}  // namespace platform

#endif
