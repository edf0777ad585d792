// Conversions between characters and the classic key codes.
#include "tv/keys.h"

#include <cctype>
#include <cstring>

namespace {

// Alt codes of A..Z and of 0..9 in the order of the character.
constexpr uint16_t altLetters[26] = {kbAltA, kbAltB, kbAltC, kbAltD, kbAltE, kbAltF, kbAltG, kbAltH, kbAltI,
                                     kbAltJ, kbAltK, kbAltL, kbAltM, kbAltN, kbAltO, kbAltP, kbAltQ, kbAltR,
                                     kbAltS, kbAltT, kbAltU, kbAltV, kbAltW, kbAltX, kbAltY, kbAltZ};
constexpr uint16_t altDigits[10] = {kbAlt0, kbAlt1, kbAlt2, kbAlt3, kbAlt4,
                                    kbAlt5, kbAlt6, kbAlt7, kbAlt8, kbAlt9};

// Scan codes of the US keyboard for the printable ASCII characters 0x20..0x7E.
constexpr uint8_t printableScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35, // ' '../
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,                                     // 0..9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                                                       // :..@
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,                   // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                   // N..Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                                             // [..`
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,                   // a..m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                   // n..z
    0x1A, 0x2B, 0x1B, 0x29,                                                                         // {..~
};
// The table has 95 entries, one for each code from 0x20 through 0x7E; the assertion fails if a row
// is added or dropped, which would otherwise shift the scan code of every later character.
static_assert(sizeof(printableScan) == 0x7F - 0x20);

} // namespace

// Case is folded before the lookup, so 'q' and 'Q' both give the Alt-Q code; anything other than a
// letter, digit or space gives 0, which TLabel compares against incoming key codes.
uint16_t getAltCode(char c) {
    // The char goes through unsigned char before toupper, because passing a negative value (a byte
    // above 0x7F) to toupper is undefined.
    unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= 'A' && u <= 'Z') return altLetters[u - 'A'];
    if (u >= '0' && u <= '9') return altDigits[u - '0'];
    if (u == ' ') return kbAltSpace;
    return 0;
}

// Reverses getAltCode by a linear search of the same tables; letters always come back upper case,
// and an unknown code gives 0.
char getAltChar(uint16_t keyCode) {
    // Any key code with a nonzero low byte gives 0 at once, so only codes whose low byte is zero
    // are searched.
    if ((keyCode & 0xFF) != 0) return 0;
    for (int i = 0; i < 26; ++i)
        if (altLetters[i] == keyCode) return static_cast<char>('A' + i);
    for (int i = 0; i < 10; ++i)
        if (altDigits[i] == keyCode) return static_cast<char>('0' + i);
    if (keyCode == kbAltSpace) return ' ';
    return 0;
}

// Control bytes, DEL and bytes above 0x7E give 0; for example, 'a' (0x61) reads index 0x41 and
// gets 0x1E, the same as 'A'.
uint8_t scanCodeOf(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7F ? printableScan[u - 0x20] : 0;
}

// The scan code goes in the high byte and the character in the low byte, so 'a' gives 0x1E61; a
// non-printable byte gets a high byte of 0.
uint16_t keyCodeOf(char c) {
    return static_cast<uint16_t>((scanCodeOf(c) << 8) | static_cast<unsigned char>(c));
}

// Translates the control keys listed in the table to the cursor keys they stand for, such as
// Ctrl-S to Left; any other code comes back unchanged.
uint16_t ctrlToArrow(uint16_t keyCode) {
    static constexpr struct {
        uint16_t ctrl;
        uint16_t arrow;
    } table[] = {
        {kbCtrlS, kbLeft}, {kbCtrlD, kbRight}, {kbCtrlE, kbUp},   {kbCtrlX, kbDown},
        {kbCtrlA, kbHome}, {kbCtrlF, kbEnd},   {kbCtrlG, kbDel},  {kbCtrlV, kbIns},
        {kbCtrlR, kbPgUp}, {kbCtrlC, kbPgDn},  {kbCtrlH, kbBack},
    };
    // A row matches only when the key's high byte is zero and its low byte equals the row's
    // control code.
    for (const auto& row : table)
        if ((keyCode & 0xFF) == row.ctrl && (keyCode >> 8) == 0) return row.arrow;
    return keyCode;
}
