// The console on Windows: keys from the console's input events, the name
// line from the console's own line input (echo, editing and history are the
// console's), the screen cleared with the console API; or pipes and files,
// read and written as on Linux.
#include <cstdlib>
#include <deque>
#include <iostream>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/console_parts.h"
#include "platform/input_source.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/progress_line.h"
#include "platform/windows_text.h"

namespace platform {

namespace {

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
constexpr DWORD ENABLE_VIRTUAL_TERMINAL_PROCESSING = 0x0004;
#endif

// A console handle's mode as found, put back on every way out.
struct SavedMode {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    bool isConsole = false;

    explicit SavedMode(DWORD which) : handle(GetStdHandle(which)) { isConsole = GetConsoleMode(handle, &mode) != 0; }
    void restore() const
    {
        if (isConsole)
            SetConsoleMode(handle, mode);
    }
};

// What the Ctrl-C handler puts back; it runs on a thread of its own.
struct FoundState {
    SavedMode in{STD_INPUT_HANDLE};
    SavedMode out{STD_OUTPUT_HANDLE};
    SavedMode err{STD_ERROR_HANDLE};
    UINT inputCodePage = GetConsoleCP();
    UINT outputCodePage = GetConsoleOutputCP();

    void restore() const
    {
        in.restore();
        out.restore();
        err.restore();
        if (inputCodePage != 0 && GetConsoleCP() != inputCodePage)
            SetConsoleCP(inputCodePage);
        if (outputCodePage != 0 && GetConsoleOutputCP() != outputCodePage)
            SetConsoleOutputCP(outputCodePage);
    }
};

const FoundState* g_found = nullptr;

BOOL WINAPI onConsoleControl(DWORD)
{
    eraseProgressLineNow();
    if (g_found)
        g_found->restore();
    return FALSE;  // the system's own handler ends the process
}

// The keys without a character and the terminal's sequence for each: CSI
// final, or CSI 1;m final with a modifier; CSI n~, or CSI n;m~.
struct KeySequence {
    WORD vk;
    char final;
    int number;  // 0: none
};
constexpr KeySequence kKeySequences[] = {
    {VK_UP, 'A', 0},   {VK_DOWN, 'B', 0},  {VK_RIGHT, 'C', 0},  {VK_LEFT, 'D', 0},   {VK_HOME, 'H', 0},
    {VK_END, 'F', 0},  {VK_CLEAR, 'E', 0}, {VK_INSERT, '~', 2}, {VK_DELETE, '~', 3}, {VK_PRIOR, '~', 5},
    {VK_NEXT, '~', 6}, {VK_F1, 'P', 0},    {VK_F2, 'Q', 0},     {VK_F3, 'R', 0},     {VK_F4, 'S', 0},
    {VK_F5, '~', 15},  {VK_F6, '~', 17},   {VK_F7, '~', 18},    {VK_F8, '~', 19},    {VK_F9, '~', 20},
    {VK_F10, '~', 21}, {VK_F11, '~', 23},  {VK_F12, '~', 24},
};

// Keys that only modify others: nothing of their own.
constexpr WORD kModifierKeys[] = {VK_SHIFT,  VK_CONTROL, VK_MENU, VK_CAPITAL, VK_NUMLOCK,
                                  VK_SCROLL, VK_LWIN,    VK_RWIN, VK_APPS};

// The characters Wine leaves out of these keys' events.
struct KeyCharacter {
    WORD vk;
    wchar_t c;
};
constexpr KeyCharacter kKeysWithoutCharacter[] = {
    {VK_ESCAPE, 0x1B},
    {VK_RETURN, L'\r'},
    {VK_BACK, 0x08},
    {VK_TAB, L'\t'},
};

std::string sequenceBytes(const KeySequence& key, int modifier)
{
    std::string bytes = "\x1b[";
    if (key.number != 0)
        bytes.append(std::to_string(key.number));
    else if (modifier != 1)
        bytes.push_back('1');
    if (modifier != 1)
        bytes.append(";").append(std::to_string(modifier));
    bytes.push_back(key.final);
    return bytes;
}

// The bytes a terminal sends for the key, so that one decoder (KeyDecoder)
// turns both into PC key codes: CSI and SS3 sequences with the xterm
// modifier for keys without a character, ESC before the key for an Alt
// chord, the code page 866 byte of a character.
std::string keyBytes(const KEY_EVENT_RECORD& key)
{
    if (!key.bKeyDown)
        return {};
    const DWORD state = key.dwControlKeyState;
    const bool altGr = (state & RIGHT_ALT_PRESSED) && (state & LEFT_CTRL_PRESSED);
    const bool alt = !altGr && (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED));
    const bool ctrl = !altGr && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED));
    const bool shift = state & SHIFT_PRESSED;
    const int modifier = 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0);
    const WORD vk = key.wVirtualKeyCode;
    for (const KeySequence& sequence : kKeySequences)
        if (sequence.vk == vk)
            return sequenceBytes(sequence, modifier);
    for (const WORD modifier_key : kModifierKeys)
        if (modifier_key == vk)
            return {};
    if (vk == VK_TAB && shift)
        return "\x1b[Z";
    if (alt) {
        // The key itself, whatever the layout: Alt+Ч is Alt+X, as on the PC.
        wchar_t c = 0;
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
            c = static_cast<wchar_t>(vk >= 'A' ? vk - 'A' + 'a' : vk);
        else if (vk == VK_BACK)
            c = 0x7F;
        else if (vk == VK_RETURN)
            c = '\r';
        else
            c = static_cast<wchar_t>(MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) & 0x7FFF);
        if (c == 0 || c >= 0x80)
            return "\x1b\x01";  // an Alt chord the PC has no code for: 0, 0
        return std::string("\x1b") + static_cast<char>(c);
    }
    wchar_t c = key.uChar.UnicodeChar;
    if (c == 0) {
        for (const KeyCharacter& known : kKeysWithoutCharacter)
            if (known.vk == vk)
                c = known.c;
        if (c == 0)
            return {};
    }
    return bytesFromWide(std::wstring_view(&c, 1), kCp866);
}

// The key bytes of the console's input events, one key at a time: following
// gives only the bytes of the key that next began.
class ConsoleKeyBytes : public KeyBytes {
public:
    explicit ConsoleKeyBytes(HANDLE in) : in_(in) {}

    int next() override
    {
        while (queue_.empty()) {
            INPUT_RECORD record;
            DWORD read = 0;
            if (!ReadConsoleInputW(in_, &record, 1, &read) || read == 0)
                return -1;
            if (record.EventType != KEY_EVENT)
                continue;
            const std::string bytes = keyBytes(record.Event.KeyEvent);
            for (WORD i = 0; i < std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1); ++i)
                queue_.insert(queue_.end(), bytes.begin(), bytes.end());
            keyEnd_ = bytes.size();
        }
        return take();
    }

    int following() override { return keyEnd_ > 0 && !queue_.empty() ? take() : -1; }

    void putBack() override
    {
        if (last_ >= 0) {
            queue_.push_front(static_cast<char>(last_));
            ++keyEnd_;
            last_ = -1;
        }
    }

private:
    int take()
    {
        last_ = static_cast<unsigned char>(queue_.front());
        queue_.pop_front();
        if (keyEnd_ > 0)
            --keyEnd_;
        return last_;
    }

    HANDLE in_;
    std::deque<char> queue_;
    std::size_t keyEnd_ = 0;  // bytes of the current key still in the queue
    int last_ = -1;
};

// The typed line: the console's line input, in the screen's code page, with
// '\n' for the console's CR LF. Ctrl-Z at the start of a line ends the input,
// as Ctrl-D does on Linux.
class ConsoleLines : public LineSource {
public:
    ConsoleLines(const SavedMode& in, DWORD keyMode) : in_(in), keyMode_(keyMode) {}

    bool takeLine(std::string& line) override
    {
        line.clear();
        SetConsoleMode(in_.handle, in_.mode | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
        std::wstring wide;
        wchar_t chunk[512];
        for (;;) {
            DWORD read = 0;
            if (!ReadConsoleW(in_.handle, chunk, 512, &read, nullptr) || read == 0)
                break;
            wide.append(chunk, read);
            if (wide.back() == L'\n')
                break;
        }
        SetConsoleMode(in_.handle, keyMode_);
        if (wide.empty() || wide.front() == L'\x1a')
            return false;
        if (wide.size() >= 2 && wide.compare(wide.size() - 2, 2, L"\r\n") == 0)
            wide.replace(wide.size() - 2, 2, L"\n");
        line = bytesFromWide(wide, screenCodePage());
        return true;
    }

private:
    const SavedMode& in_;
    DWORD keyMode_;
};

// Its members are made in this order and end in the reverse one.
class WindowsConsole : public ConsoleParts {
public:
    WindowsConsole()
        : screen_(1, screenOutputOptions()), input_(0), keyboard_(input_, escapeWaitMs(std::getenv("ESCDELAY"))),
          keyMode_(ENABLE_PROCESSED_INPUT | (found_.in.mode & (ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE))),
          consoleLines_(found_.in, keyMode_), consoleKeys_(found_.in.handle), decoder_(true),
          lines_(found_.in.isConsole ? static_cast<LineSource&>(consoleLines_) : input_)
    {
        g_found = &found_;
        SetConsoleCtrlHandler(onConsoleControl, TRUE);
        // The progress line erases itself with an escape sequence.
        for (const SavedMode* out : {&found_.out, &found_.err}) {
            if (out->isConsole)
                SetConsoleMode(out->handle, out->mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
        }
        if (found_.in.isConsole)
            SetConsoleMode(found_.in.handle, keyMode_);
    }

    ~WindowsConsole() override
    {
        std::cout.flush();
        found_.restore();
        SetConsoleCtrlHandler(onConsoleControl, FALSE);
        g_found = nullptr;
    }

    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    FdOutputBuf& screen() override { return screen_; }
    std::streambuf& lines() override { return lines_; }

    int getch() override
    {
        if (!found_.in.isConsole)
            return keyboard_.getch();
        return decoder_.read(consoleKeys_);
    }

    void clearScreen() override
    {
        if (!found_.out.isConsole)
            return;
        std::cout.flush();
        clearScreenAlone();
    }

private:
    FoundState found_;
    FdOutputBuf screen_;
    ByteSource input_;  // standard input that is no console
    Keyboard keyboard_;
    DWORD keyMode_;
    ConsoleLines consoleLines_;
    ConsoleKeyBytes consoleKeys_;
    KeyDecoder decoder_;
    LineInputBuf lines_;
};

}  // namespace

std::unique_ptr<ConsoleParts> makeConsoleParts() { return std::make_unique<WindowsConsole>(); }

void clearScreenAlone()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out, &info))
        return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD home{0, 0};
    DWORD written = 0;
    FillConsoleOutputCharacterW(out, L' ', cells, home, &written);
    FillConsoleOutputAttribute(out, info.wAttributes, cells, home, &written);
    SetConsoleCursorPosition(out, home);
}

}  // namespace platform
