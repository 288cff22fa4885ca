#include "platform/line_editor.h"

#include <cstdio>
#include <cwchar>

#include <histedit.h>

// libedit's file-name completion, the function behind Tab in its readline
// interface: exported, but declared in no installed header.
extern "C" unsigned char _el_fn_complete(EditLine* el, int ch);

namespace platform {

namespace {

// A byte that is no character of the locale goes through the editor as one
// of these code points and comes back out as the same byte.
constexpr wchar_t kByteEscape = 0xDC00;

wchar_t escaped(unsigned char byte) { return static_cast<wchar_t>(kByteEscape + byte); }

std::string bytesOf(const wchar_t* text, std::size_t size)
{
    std::string bytes;
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (std::size_t i = 0; i < size; ++i) {
        const wchar_t c = text[i];
        if (c >= escaped(0x80) && c <= escaped(0xFF)) {
            bytes += static_cast<char>(c - kByteEscape);
            continue;
        }
        const std::size_t n = std::wcrtomb(buffer, c, &state);
        if (n == static_cast<std::size_t>(-1)) {
            bytes += '?';
            state = std::mbstate_t{};
        } else {
            bytes.append(buffer, n);
        }
    }
    return bytes;
}

// Keys bound beyond libedit's emacs defaults: the forms in which common
// terminals send Home, End, Delete and Ctrl with the arrows, and the Ctrl-U,
// Ctrl-W and Tab of a shell's command line.
struct Binding {
    const wchar_t* keys;
    const wchar_t* command;
};

constexpr const wchar_t* kComplete = L"gaussco1-complete";
constexpr const wchar_t* kEndOrDelete = L"gaussco1-end-or-delete";

// Ctrl-D: the end of the input on an empty line, as the terminal's own line
// editing has it (libedit's would show "^D" first); else Delete.
unsigned char endOrDelete(EditLine* el, int)
{
    const LineInfoW* line = el_wline(el);
    if (line->buffer == line->lastchar)
        return CC_EOF;
    if (line->cursor == line->lastchar)
        return CC_ERROR;
    el_cursor(el, 1);
    el_wdeletestr(el, 1);
    return CC_REFRESH;
}

const Binding kBindings[] = {
    {L"\\e[1~", L"ed-move-to-beg"},
    {L"\\e[7~", L"ed-move-to-beg"},
    {L"\\e[H", L"ed-move-to-beg"},
    {L"\\eOH", L"ed-move-to-beg"},
    {L"\\e[4~", L"ed-move-to-end"},
    {L"\\e[8~", L"ed-move-to-end"},
    {L"\\e[F", L"ed-move-to-end"},
    {L"\\eOF", L"ed-move-to-end"},
    {L"\\e[3~", L"ed-delete-next-char"},
    {L"\\e[1;5D", L"ed-prev-word"},
    {L"\\e[1;5C", L"em-next-word"},
    {L"^U", L"vi-kill-line-prev"},
    {L"^W", L"ed-delete-prev-word"},
    {L"^I", kComplete},
    {L"^D", kEndOrDelete},
};

// The prompt is the program's own line above; libedit's default is "? ".
const wchar_t* noPrompt(EditLine*) { return L""; }

}  // namespace

struct LineEditor::Parts {
    explicit Parts(ByteSource& s) : source(s) {}

    ByteSource& source;
    EditLine* el = nullptr;
    HistoryW* history = nullptr;
    std::FILE* errors = nullptr;  // libedit's complaints (an unknown TERM) go nowhere
    std::wstring decoded;         // characters decoded but not yet handed over
    bool reading = false;

    // libedit's source of characters: the bytes of the shared source, decoded
    // by the locale's character set.
    static int readChar(EditLine* el, wchar_t* c)
    {
        void* data = nullptr;
        el_get(el, EL_CLIENTDATA, &data);
        return static_cast<Parts*>(data)->nextChar(*c);
    }

    int nextChar(wchar_t& c)
    {
        if (decoded.empty() && !decode())
            return 0;
        c = decoded.front();
        decoded.erase(0, 1);
        return 1;
    }

    bool decode()
    {
        std::string bytes;
        std::mbstate_t state{};
        for (;;) {
            const int b = source.takeByte();
            if (b < 0) {
                for (char byte : bytes)
                    decoded += escaped(static_cast<unsigned char>(byte));
                return !decoded.empty();
            }
            const char byte = static_cast<char>(b);
            bytes += byte;
            wchar_t c = 0;
            const std::size_t n = std::mbrtowc(&c, &byte, 1, &state);
            if (n == static_cast<std::size_t>(-2))
                continue;
            if (n == static_cast<std::size_t>(-1)) {
                // Not a character: every byte of it, an ASCII one that broke
                // it off being itself.
                const bool last_ascii = b < 0x80;
                for (std::size_t i = 0; i + (last_ascii ? 1 : 0) < bytes.size(); ++i)
                    decoded += escaped(static_cast<unsigned char>(bytes[i]));
                if (last_ascii)
                    decoded += static_cast<wchar_t>(b);
            } else {
                decoded += c;
            }
            return true;
        }
    }
};

LineEditor::LineEditor(ByteSource& source) : parts_(std::make_unique<Parts>(source))
{
    Parts& p = *parts_;
    p.errors = std::fopen("/dev/null", "w");
    p.el = el_init("gaussco1", stdin, stdout, p.errors ? p.errors : stderr);
    el_set(p.el, EL_CLIENTDATA, parts_.get());
    el_wset(p.el, EL_GETCFN, &Parts::readChar);
    el_wset(p.el, EL_PROMPT, noPrompt);
    el_set(p.el, EL_EDITOR, "emacs");
    el_set(p.el, EL_SIGNAL, 0);  // the console's own handlers see to signals
    HistEventW event;
    p.history = history_winit();
    history_w(p.history, &event, H_SETSIZE, 100);
    history_w(p.history, &event, H_SETUNIQUE, 1);
    el_wset(p.el, EL_HIST, history_w, p.history);
    el_wset(p.el, EL_ADDFN, kComplete, L"Complete a file name", _el_fn_complete);
    el_wset(p.el, EL_ADDFN, kEndOrDelete, L"End of input or delete", endOrDelete);
    for (const Binding& b : kBindings)
        el_wset(p.el, EL_BIND, b.keys, b.command, nullptr);
}

LineEditor::~LineEditor()
{
    Parts& p = *parts_;
    // Not libedit's restoring of the modes on the way out: it would throw
    // away what is typed ahead, and the terminal's guard restores them.
    el_set(p.el, EL_EDITMODE, 0);
    el_end(p.el);
    history_wend(p.history);
    if (p.errors)
        std::fclose(p.errors);
}

bool LineEditor::readLine(std::string& line)
{
    Parts& p = *parts_;
    el_resize(p.el);
    int count = 0;
    p.reading = true;
    const wchar_t* text = el_wgets(p.el, &count);
    p.reading = false;
    if (text == nullptr || count <= 0)
        return false;
    std::wstring entry(text, static_cast<std::size_t>(count));
    if (!entry.empty() && entry.back() == L'\n')
        entry.pop_back();
    if (!entry.empty()) {
        HistEventW event;
        history_w(p.history, &event, H_ENTER, entry.c_str());
    }
    line = bytesOf(entry.data(), entry.size()) + "\n";
    return true;
}

void LineEditor::redraw()
{
    if (parts_->reading)
        el_set(parts_->el, EL_REFRESH);
}

}  // namespace platform
