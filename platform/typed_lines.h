// Where the lines behind std::cin come from: typed with the line editor on a
// terminal that also shows the screen, typed with the terminal's own line
// editing on a terminal that does not, and as they come from any other input.
#ifndef GAUSSCO1_PLATFORM_TYPED_LINES_H
#define GAUSSCO1_PLATFORM_TYPED_LINES_H

#include <memory>
#include <string>

#include "platform/input_source.h"
#include "platform/line_editor.h"
#include "platform/screen_record.h"
#include "platform/terminal.h"

namespace platform {

class TypedLines : public LineSource {
public:
    // record: where a finished line typed with the editor goes, as it is
    // shown (null: the screen is no terminal, and no editor is used);
    // escape_wait_ms: the editor's wait after ESC (see Keyboard).
    TypedLines(ByteSource& source, TerminalGuard& terminal, ScreenRecord* record, int escape_wait_ms);

    bool takeLine(std::string& line) override;
    bool isTerminal() const override { return source_.isTerminal(); }
    // The line being typed, after the screen has been drawn again.
    void redraw();

private:
    ByteSource& source_;
    TerminalGuard& terminal_;
    ScreenRecord* record_;
    int escapeWaitMs_;
    std::unique_ptr<LineEditor> editor_;  // made at the first line typed
};

}  // namespace platform

#endif
