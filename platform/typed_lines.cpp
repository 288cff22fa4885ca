#include "platform/typed_lines.h"

namespace platform {

TypedLines::TypedLines(ByteSource& source, TerminalGuard& terminal, ScreenRecord* record, int escape_wait_ms)
    : source_(source), terminal_(terminal), record_(record), escapeWaitMs_(escape_wait_ms)
{
}

bool TypedLines::takeLine(std::string& line)
{
    if (!source_.isTerminal() || !terminal_.isTerminal())
        return source_.takeLine(line);
    // The terminal's own editing, where the screen is no terminal; else the
    // line editor's, which draws what is typed.
    TerminalGuard::LineMode line_mode(terminal_, record_ == nullptr);
    if (!record_)
        return source_.takeLine(line);
    if (!editor_)
        editor_ = std::make_unique<LineEditor>(source_, escapeWaitMs_);
    if (!editor_->readLine(line))
        return false;
    record_->append(line.data(), line.size());
    return true;
}

void TypedLines::redraw()
{
    if (editor_)
        editor_->redraw();
}

}  // namespace platform
