#include "platform/key_decoder.h"

#include <string>
#include <vector>

namespace platform {

namespace {

// A key's PC codes: plain, and with Shift, Ctrl, Alt (0 where the PC has none).
struct PcCodes {
    int plain, shift, ctrl, alt;
};

constexpr PcCodes kUp{scan::up, 0, 141, 152};
constexpr PcCodes kDown{scan::down, 0, 145, 160};
constexpr PcCodes kLeft{scan::left, 0, scan::ctrlLeft, 155};
constexpr PcCodes kRight{scan::right, 0, scan::ctrlRight, 157};
constexpr PcCodes kHome{scan::home, 0, 119, 151};
constexpr PcCodes kEnd{scan::end, 0, 117, 159};
constexpr PcCodes kPageUp{scan::pageUp, 0, 132, 153};
constexpr PcCodes kPageDown{scan::pageDown, 0, 118, 161};
constexpr PcCodes kInsert{scan::insert, 0, 146, 162};
constexpr PcCodes kDelete{scan::del, 0, 147, 163};
constexpr PcCodes kCenter{scan::center, 0, 143, 0};
constexpr PcCodes kShiftTab{scan::shiftTab, 0, 148, 165};
constexpr PcCodes kF11{scan::f11, 135, 137, 139};
constexpr PcCodes kF12{scan::f12, 136, 138, 140};
constexpr PcCodes kNone{scan::unknown, 0, 0, 0};

constexpr PcCodes functionKey(int n)  // F1..F10
{
    return PcCodes{scan::f1 + n - 1, 84 + n - 1, 94 + n - 1, 104 + n - 1};
}

constexpr PcCodes shiftedFunctionKey(int n)  // the Linux console's F13..F20
{
    return PcCodes{84 + n - 1, 84 + n - 1, 0, 0};
}

// modifier is the xterm parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
int pcCode(const PcCodes& key, int modifier)
{
    const int bits = modifier > 1 ? modifier - 1 : 0;
    if ((bits & 2) && key.alt)
        return key.alt;
    if ((bits & 4) && key.ctrl)
        return key.ctrl;
    if ((bits & 1) && key.shift)
        return key.shift;
    return key.plain;
}

// Keys named by the final byte of CSI or SS3.
PcCodes letterKey(int final)
{
    switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'E':
    case 'G': return kCenter;
    case 'P': return functionKey(1);
    case 'Q': return functionKey(2);
    case 'R': return functionKey(3);
    case 'S': return functionKey(4);
    case 'Z': return kShiftTab;
    default: return kNone;
    }
}

// Keys named by the number of CSI n ~ (VT220, xterm, Linux console, rxvt).
PcCodes tildeKey(int number)
{
    switch (number) {
    case 1:
    case 7: return kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4:
    case 8: return kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return functionKey(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return functionKey(number - 11);
    case 23: return kF11;
    case 24: return kF12;
    case 25: return shiftedFunctionKey(1);
    case 26: return shiftedFunctionKey(2);
    case 28: return shiftedFunctionKey(3);
    case 29: return shiftedFunctionKey(4);
    case 31:
    case 32:
    case 33:
    case 34: return shiftedFunctionKey(number - 26);
    default: return kNone;
    }
}

// The scan code for CSI params final; unknown for anything else.
int csiKey(const std::string& params, int final)
{
    std::vector<int> numbers{0};
    for (char c : params) {
        if (c == ';')
            numbers.push_back(0);
        else if (c >= '0' && c <= '9')
            numbers.back() = numbers.back() * 10 + (c - '0');
        else
            return scan::unknown;  // private parameters are no key
        if (numbers.back() > 9999)
            return scan::unknown;
    }
    if (numbers.size() > 2)
        return scan::unknown;  // no key sends more than the key and its modifier
    const int modifier = numbers.size() > 1 ? numbers[1] : 1;
    if (final == '~')
        return pcCode(tildeKey(numbers[0]), modifier);
    switch (final) {  // rxvt: lower-case arrows are the shifted ones
    case 'a': return kUp.plain;
    case 'b': return kDown.plain;
    case 'c': return kRight.plain;
    case 'd': return kLeft.plain;
    default: return pcCode(letterKey(final), modifier);
    }
}

int ss3Key(int final)
{
    switch (final) {  // rxvt: lower-case arrows are the Ctrl ones
    case 'a': return kUp.ctrl;
    case 'b': return kDown.ctrl;
    case 'c': return kRight.ctrl;
    case 'd': return kLeft.ctrl;
    default: return letterKey(final).plain;
    }
}

bool isFinal(int c) { return c >= 0x40 && c <= 0x7E; }

const int kLoneEsc = -1;
const int kIntroducerAlone = -2;

// The rest of a UTF-8 character whose lead byte came after ESC: an Alt
// chord with a key of another alphabet is one key, not several.
void skipContinuationBytes(KeyBytes& bytes, int lead)
{
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    while (more-- > 0) {
        const int c = bytes.following();
        if (c < 0)
            return;
        if (c < 0x80 || c > 0xBF) {
            bytes.putBack();
            return;
        }
    }
}

// After ESC '[': the scan code of the sequence, or kIntroducerAlone when
// nothing follows the '['.
int decodeCsi(KeyBytes& bytes)
{
    int c = bytes.following();
    if (c < 0)
        return kIntroducerAlone;
    if (c == '[') {  // Linux console F1..F5
        const int d = bytes.following();
        if (d >= 'A' && d <= 'E')
            return functionKey(d - 'A' + 1).plain;
        if (d >= 0 && !isFinal(d))
            bytes.putBack();
        return scan::unknown;
    }
    std::string params;
    while (c >= 0x30 && c <= 0x3F) {
        params += static_cast<char>(c);
        c = bytes.following();
    }
    bool intermediates = false;
    while (c >= 0x20 && c <= 0x2F) {
        intermediates = true;
        c = bytes.following();
    }
    if (c < 0)
        return scan::unknown;  // cut off
    if (!isFinal(c)) {
        bytes.putBack();  // not part of the sequence: the next key
        return scan::unknown;
    }
    return intermediates ? scan::unknown : csiKey(params, c);
}

// After ESC 'O': the scan code of the sequence, or kIntroducerAlone.
int decodeSs3(KeyBytes& bytes)
{
    const int c = bytes.following();
    if (c < 0)
        return kIntroducerAlone;
    if (c < 0x20 || c > 0x7E) {
        bytes.putBack();
        return scan::unknown;
    }
    return ss3Key(c);
}

// The scan code as the PC gives it.
int pcAltScanCode(int byte)
{
    static constexpr char kRows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr int kRowStarts[] = {16, 30, 44};
    if (byte >= 'A' && byte <= 'Z')
        byte += 'a' - 'A';
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; kRows[row][i]; ++i) {
            if (kRows[row][i] == byte)
                return kRowStarts[row] + i;
        }
    }
    if (byte >= '1' && byte <= '9')
        return 120 + byte - '1';
    switch (byte) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case 0x7F:
    case 0x08: return 14;  // Backspace, as either byte
    case '\r':
    case '\n': return 28;  // Enter
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    default: return 0;
    }
}

}  // namespace

int altScanCode(int byte)
{
    const int code = pcAltScanCode(byte);
    // Alt+N, Alt+M and Alt+] have the PC scan codes 49, 50 and 27, which
    // would read as the keys 1, 2 and Esc after the 0.
    return code == '1' || code == '2' || code == kEscKey ? scan::unknown : code;
}

int KeyDecoder::decodeEscape(KeyBytes& bytes)
{
    const int c = bytes.following();
    if (c == '[' || c == 'O') {
        const int code = c == '[' ? decodeCsi(bytes) : decodeSs3(bytes);
        if (code != kIntroducerAlone)
            return code;
        if (altChords_)
            return altScanCode(c);
        bytes.putBack();  // the '[' or 'O' is a key of its own
        return kLoneEsc;
    }
    if (c < 0)
        return kLoneEsc;
    if (!altChords_ || c == kEscKey) {
        bytes.putBack();
        return kLoneEsc;
    }
    if (c >= 0xC2 && c <= 0xF4)
        skipContinuationBytes(bytes, c);
    return altScanCode(c);
}

int KeyDecoder::read(KeyBytes& bytes)
{
    if (pending_ >= 0) {
        const int code = pending_;
        pending_ = -1;
        return code;
    }
    const int b = bytes.next();
    if (b < 0)
        return kEscKey;
    if (b == 0) {
        pending_ = scan::ctrlAt;
        return 0;
    }
    if (b != kEscKey)
        return b;
    const int code = decodeEscape(bytes);
    if (code == kLoneEsc)
        return kEscKey;
    pending_ = code;
    return 0;
}

}  // namespace platform
