// Turns the bytes a terminal sends for a key into PC key codes: a character
// key is its byte; a cursor or function key, which a terminal sends as an
// escape sequence, becomes 0 followed by the key's PC scan code, so that no
// such key ever reads as Esc (27) or as a digit.
#ifndef GAUSSCO1_PLATFORM_KEY_DECODER_H
#define GAUSSCO1_PLATFORM_KEY_DECODER_H

namespace platform {

// PC scan codes of the keys without a character, as they follow the 0.
namespace scan {
constexpr int up = 72, down = 80, left = 75, right = 77;
constexpr int home = 71, end = 79, pageUp = 73, pageDown = 81;
constexpr int insert = 82, del = 83, center = 76, shiftTab = 15;
constexpr int ctrlLeft = 115, ctrlRight = 116;
constexpr int esc = 1;  // never follows a 0: Esc is the code 27
constexpr int f1 = 59;  // F1..F10 are 59..68
constexpr int f11 = 133, f12 = 134;
constexpr int unknown = 0;  // a sequence that names no key known here
constexpr int ctrlAt = 3;   // the NUL byte (Ctrl-@, Ctrl-Space)
}  // namespace scan

constexpr int kEscKey = 27;

// Where the decoder gets its bytes from.
class KeyBytes {
public:
    virtual ~KeyBytes() = default;
    // The first byte of a key, waiting for it; -1 at the end of the input.
    virtual int next() = 0;
    // A further byte of the same key if one is there (already arrived, or
    // arriving very soon on a terminal); -1 if not.
    virtual int following() = 0;
    // Gives back the byte that next() or following() returned last.
    virtual void putBack() = 0;
};

// Decodes one key per call. A key of two codes (0 and the scan code) gives the
// 0 now and the scan code at the next call, which then reads no byte.
//
// The sequences follow the ECMA-48 grammar: CSI is ESC '[', parameter bytes
// 0x30-0x3F, intermediate bytes 0x20-0x2F and one final byte 0x40-0x7E (a
// modifier parameter such as "1;5" selects the PC code of Ctrl, Alt or Shift
// with that key where the PC has one); SS3 is ESC 'O' and one byte; the Linux
// console sends F1-F5 as ESC '[' '[' and a letter. A sequence known to the
// grammar but naming no key here gives 0 then 0. At the end of the input
// every call gives 27, so that a program waiting for Esc ends.
//
// What an ESC followed at once by a byte that starts no sequence means
// depends on where the bytes come from:
// - piped: the Esc key itself (27), and the byte is the next key;
// - typed (altChords): the Alt chord of that key, as one PC key, 0 and the
//   scan code of the key (see altScanCode); an ESC followed by ESC is still
//   Esc, and so is an ESC that nothing follows. ESC '[' or ESC 'O' that
//   nothing follows is Alt+[ or Alt+O.
class KeyDecoder {
public:
    explicit KeyDecoder(bool altChords = false) : altChords_(altChords) {}

    int read(KeyBytes& bytes);
    bool hasPending() const { return pending_ >= 0; }

private:
    int decodeEscape(KeyBytes& bytes);

    bool altChords_;
    int pending_ = -1;  // scan code still to be handed out
};

// The PC scan code of Alt with the key whose byte a terminal sends after ESC:
// letters (either case), digits, - = [ ] ; ' ` \ , . /, Backspace and Enter;
// 0 for any other byte. Alt+N, Alt+M and Alt+] give 0 too: their PC codes
// (49, 50, 27) would read as the keys 1, 2 and Esc after the 0.
int altScanCode(int byte);

}  // namespace platform

#endif
