// Standard command numbers and the set of enabled commands.
#pragma once

#include <bitset>
#include <cstdint>

// clang-format off
enum : uint16_t {
    // Every number is below 256, so each of these commands can be held in a TCommandSet.
    cmValid = 0, cmQuit = 1, cmError = 2, cmMenu = 3, cmClose = 4, cmZoom = 5, cmResize = 6, cmNext = 7,
    cmPrev = 8, cmHelp = 9,
    cmOK = 10, cmCancel = 11, cmYes = 12, cmNo = 13, cmDefault = 14,
    // Editing commands some views share.
    cmCut = 20, cmCopy = 21, cmPaste = 22, cmUndo = 23, cmClear = 24, cmTile = 25, cmCascade = 26,

    cmReceivedFocus = 50, cmReleasedFocus = 51, cmCommandSetChanged = 52, cmScrollBarChanged = 53,
    cmScrollBarClicked = 54, cmSelectWindowNum = 55, cmListItemSelected = 56,
    // Broadcasts of the dialog controls.
    cmRecordHistory = 60, cmGrabDefault = 61, cmReleaseDefault = 62,
};
// clang-format on

// Help contexts.
enum : uint16_t { hcNoContext = 0, hcDragging = 1 };

// A set of the commands 0..255, the ones that can be disabled (TView::commandEnabled holds the rule).
class TCommandSet {
public:
    TCommandSet() = default;

    // Commands below 0 or above 255 read as absent, and enableCmd and disableCmd ignore them, so
    // std::bitset::test is never called out of range.
    bool has(int cmd) const { return cmd >= 0 && cmd <= 255 && bits.test(static_cast<size_t>(cmd)); }
    void enableCmd(int cmd) {
        if (cmd >= 0 && cmd <= 255) bits.set(static_cast<size_t>(cmd));
    }
    void disableCmd(int cmd) {
        if (cmd >= 0 && cmd <= 255) bits.reset(static_cast<size_t>(cmd));
    }
    // The set overloads are bitwise union and difference over all 256 bits at once.
    void enableCmd(const TCommandSet& s) { bits |= s.bits; }
    void disableCmd(const TCommandSet& s) { bits &= ~s.bits; }
    bool isEmpty() const { return bits.none(); }

    TCommandSet& operator+=(int cmd) {
        enableCmd(cmd);
        return *this;
    }
    TCommandSet& operator-=(int cmd) {
        disableCmd(cmd);
        return *this;
    }
    TCommandSet& operator+=(const TCommandSet& s) {
        enableCmd(s);
        return *this;
    }
    TCommandSet& operator-=(const TCommandSet& s) {
        disableCmd(s);
        return *this;
    }
    // The left operand is taken by value, so & and | return a new set and leave both operands
    // unchanged.
    friend TCommandSet operator&(TCommandSet a, const TCommandSet& b) {
        a.bits &= b.bits;
        return a;
    }
    friend TCommandSet operator|(TCommandSet a, const TCommandSet& b) {
        a.bits |= b.bits;
        return a;
    }
    // Two sets are equal only when exactly the same commands are present.
    friend bool operator==(const TCommandSet&, const TCommandSet&) = default;

private:
    // One bit per command. A default-constructed bitset is all clear, so a new set is empty.
    std::bitset<256> bits;
};
