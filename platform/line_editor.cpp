#include "platform/line_editor.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include <histedit.h>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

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

// Keys that edit the name. A key without a character reaches libedit only as
// the sequence ESC '[' <its PC code> '~' of the keys below, made here from the
// decoded key; every other such key (F-keys, PgUp/PgDn, Insert, Shift+Tab,
// Alt chords) reaches it as nothing, so it neither inserts the rest of its
// sequence nor opens one of libedit's own prompts. Esc alone erases the line,
// as on the PC's line input.
struct KeyCommand {
    int code;  // after the 0, or scan::esc for Esc
    const wchar_t* command;
};

const KeyCommand kKeyCommands[] = {
    {scan::left, L"ed-prev-char"},       {scan::right, L"ed-next-char"},    {scan::up, L"ed-prev-history"},
    {scan::down, L"ed-next-history"},    {scan::home, L"ed-move-to-beg"},   {scan::end, L"ed-move-to-end"},
    {scan::del, L"ed-delete-next-char"}, {scan::ctrlLeft, L"ed-prev-word"}, {scan::ctrlRight, L"em-next-word"},
    {scan::esc, L"em-kill-line"},
};

// The sequence that stands for the key with PC code `code`, as given to
// libedit (bind: as its binding names it).
std::wstring keySequence(int code, bool bind) { return (bind ? L"\\e[" : L"\x1b[") + std::to_wstring(code) + L"~"; }

// Keys with a character bound beyond libedit's emacs defaults: the Ctrl-U,
// Ctrl-W and Tab of a shell's command line, and Ctrl-D.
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
    {L"^U", L"vi-kill-line-prev"},
    {L"^W", L"ed-delete-prev-word"},
    {L"^I", kComplete},
    {L"^D", kEndOrDelete},
};

// The prompt is the program's own line above; libedit's default is "? ".
const wchar_t* noPrompt(EditLine*) { return L""; }

}  // namespace

struct LineEditor::Parts {
    Parts(ByteSource& s, int escape_wait_ms) : source(s), keys(s, escape_wait_ms) {}

    ByteSource& source;
    Keyboard keys;  // its own decoder: the menu's has nothing pending here
    EditLine* el = nullptr;
    HistoryW* history = nullptr;
    std::FILE* errors = nullptr;  // libedit's complaints (an unknown TERM) go nowhere
    std::wstring decoded;         // characters decoded but not yet handed over
    bool reading = false;

    // libedit's source of characters: the keys of the shared source, a key
    // with a character decoded by the locale's character set.
    static int readChar(EditLine* el, wchar_t* c)
    {
        void* data = nullptr;
        el_get(el, EL_CLIENTDATA, &data);
        return static_cast<Parts*>(data)->nextChar(*c);
    }

    int nextChar(wchar_t& c)
    {
        while (decoded.empty()) {
            if (!decode())
                return 0;
        }
        c = decoded.front();
        decoded.erase(0, 1);
        return 1;
    }

    // One key or one character into `decoded` (which a key bound to nothing
    // leaves empty); false at the end of the input.
    bool decode()
    {
        std::string bytes;  // of a character not yet whole
        std::mbstate_t state{};
        for (;;) {
            // The end of the input, which the keyboard would give as Esc.
            const int next = source.takeByte();
            if (next < 0) {
                escapeAll(bytes);
                return !decoded.empty();
            }
            source.putBack();
            const int code = keys.getch();
            if (code == 0 || code == kEscKey) {
                escapeAll(bytes);
                const int key = code == 0 ? keys.getch() : scan::esc;
                for (const KeyCommand& k : kKeyCommands) {
                    if (k.code == key)
                        decoded += keySequence(key, false);
                }
                return true;
            }
            const char byte = static_cast<char>(code);
            bytes += byte;
            wchar_t c = 0;
            const std::size_t n = std::mbrtowc(&c, &byte, 1, &state);
            if (n == static_cast<std::size_t>(-2))
                continue;
            if (n == static_cast<std::size_t>(-1)) {
                // Not a character: every byte of it, an ASCII one that broke
                // it off being itself.
                const bool last_ascii = code < 0x80;
                if (last_ascii)
                    bytes.pop_back();
                escapeAll(bytes);
                if (last_ascii)
                    decoded += static_cast<wchar_t>(code);
            } else {
                decoded += c;
            }
            return true;
        }
    }

    void escapeAll(std::string& bytes)
    {
        for (char byte : bytes)
            decoded += escaped(static_cast<unsigned char>(byte));
        bytes.clear();
    }
};

LineEditor::LineEditor(ByteSource& source, int escape_wait_ms) : parts_(std::make_unique<Parts>(source, escape_wait_ms))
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
    for (const KeyCommand& k : kKeyCommands)
        el_wset(p.el, EL_BIND, keySequence(k.code, true).c_str(), k.command, nullptr);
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
    if (!parts_->reading)
        return;
    el_resize(parts_->el);  // the window may have changed its size
    el_set(parts_->el, EL_REFRESH);
}

}  // namespace platform
