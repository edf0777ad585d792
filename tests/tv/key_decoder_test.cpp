// Terminal bytes to key and mouse events, with time fed by the test.
#include <gtest/gtest.h>

#include <vector>

#include "tv/key_decoder.h"

namespace {

struct KeyCase {
    const char* name;
    const char* bytes;
    std::vector<uint16_t> keys;
};

// Feeds all the bytes at time 1000, then ticks past the Esc delay so that a trailing lone Esc is
// flushed; only key-down codes are kept.
std::vector<uint16_t> decodeKeys(const char* bytes) {
    KeyDecoder d;
    d.feed(bytes, 1000);
    d.tick(1000 + KeyDecoder::escDelayMs);
    std::vector<uint16_t> out;
    TEvent e;
    while (d.pop(e))
        if (e.what == evKeyDown) out.push_back(e.keyDown.keyCode);
    return out;
}

class KeyBytes : public ::testing::TestWithParam<KeyCase> {};

} // namespace

TEST_P(KeyBytes, Decode) {
    EXPECT_EQ(decodeKeys(GetParam().bytes), GetParam().keys);
}

// Cases of note: a sequence the decoder doesn't know is dropped while the 'q' after it still
// decodes; the two UTF-8 bytes of é give one key; the byte 0xFF is dropped and the 'a' after it
// kept; Esc before a function-key sequence makes its Alt form.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyBytes,
    ::testing::Values(
        KeyCase{"EnterAsCrOrLf", "\r\n", {kbEnter, kbEnter}},
        KeyCase{"TabAndShiftTab", "\t\x1b[Z", {kbTab, kbShiftTab}},
        KeyCase{"BackspaceBothWays", "\x7f\x08", {kbBack, kbBack}},
        KeyCase{"Letters", "aZ", {0x1E61, 0x2C5A}}, KeyCase{"CtrlLetter", "\x01", {kbCtrlA}},
        KeyCase{"ArrowsNormalAndKeypadMode", "\x1b[A\x1bOB\x1b[C\x1bOD", {kbUp, kbDown, kbRight, kbLeft}},
        KeyCase{"HomeEndThreeWays", "\x1b[H\x1bOF\x1b[1~\x1b[4~", {kbHome, kbEnd, kbHome, kbEnd}},
        KeyCase{"EditingKeys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {kbIns, kbDel, kbPgUp, kbPgDn}},
        KeyCase{"CtrlPageKeys", "\x1b[5;5~\x1b[6;5~\x1b[5^", {kbCtrlPgUp, kbCtrlPgDn, kbCtrlPgUp}},
        KeyCase{"FunctionKeys", "\x1bOP\x1bOS\x1b[15~\x1b[21~", {kbF1, kbF4, kbF5, kbF10}},
        KeyCase{"AltF3FromXterm", "\x1b[1;3R", {kbAltF3}},
        KeyCase{"AltF3AsEscPrefix", "\x1b\x1bOR", {kbAltF3}},
        KeyCase{"ShiftAndCtrlF", "\x1b[15;2~\x1b[17;5~", {kbShiftF5, kbCtrlF6}},
        KeyCase{"AltLettersDigitsSpace",
                "\x1bx\x1b"
                "1\x1b ",
                {kbAltX, kbAlt1, kbAltSpace}},
        KeyCase{"LoneEscAfterDelay", "\x1b", {kbEsc}},
        KeyCase{"DoubleEscIsEscThenWaits", "\x1b\x1b", {kbEsc, kbEsc}},
        KeyCase{"UnknownSequenceIgnored", "\x1b[?1;2cq", {0x1071}},
        KeyCase{"Cp437Letter", "\xc3\xa9", {0x0082}},
        KeyCase{"InvalidUtf8Dropped",
                "\xff"
                "a",
                {0x1E61}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, EscWaitsForWhatFollowsUntilTheDelay) {
    KeyDecoder d;
    TEvent e;
    d.feed("\x1b", 0);
    // One millisecond before the delay nothing has been produced, and msUntilDue reports the 1 ms
    // still to wait.
    d.tick(KeyDecoder::escDelayMs - 1);
    EXPECT_FALSE(d.pop(e));
    EXPECT_EQ(d.msUntilDue(KeyDecoder::escDelayMs - 1), 1);
    // Arriving before the delay, 'f' combines with the pending Esc into Alt-F.
    d.feed("f", KeyDecoder::escDelayMs - 1); // in time: Alt-F
    ASSERT_TRUE(d.pop(e));
    EXPECT_EQ(e.keyDown.keyCode, kbAltF);
    // A sequence split over two reads still decodes.
    d.feed("\x1b[1", 100);
    d.feed("5~", 101);
    ASSERT_TRUE(d.pop(e));
    EXPECT_EQ(e.keyDown.keyCode, kbF5);
}

TEST(KeyDecoder, SgrMouseClicksDoubleClicksDragsWheelAndAutoRepeat) {
    KeyDecoder d;
    // SGR coordinates are 1-based and events are 0-based, so 5;3 becomes (4, 2). A second press
    // 100 ms later at the same cell is a double click; code 32 is motion with the left button
    // held; 2 is the right button; 64 and 65 are the wheel.
    d.feed("\x1b[<0;5;3M\x1b[<0;5;3m", 0);
    d.feed("\x1b[<0;5;3M", 100);                // soon after at the same cell: double click
    d.feed("\x1b[<32;6;3M\x1b[<0;6;3m", 150);   // drag with the button held, then release
    d.feed("\x1b[<2;1;1M\x1b[<2;1;1m", 2000);   // right button
    d.feed("\x1b[<64;9;9M\x1b[<65;9;9M", 2100); // wheel up, down
    struct Seen {
        uint16_t what;
        int x, y;
        uint8_t buttons;
        uint16_t flags;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    TEvent e;
    while (d.pop(e))
        seen.push_back({e.what, e.mouse.where.x, e.mouse.where.y, e.mouse.buttons, e.mouse.eventFlags});
    std::vector<Seen> expected = {
        {evMouseDown, 4, 2, mbLeftButton, 0},
        {evMouseUp, 4, 2, 0, 0},
        {evMouseDown, 4, 2, mbLeftButton, meDoubleClick},
        {evMouseMove, 5, 2, mbLeftButton, meMouseMoved},
        {evMouseUp, 5, 2, 0, 0},
        {evMouseDown, 0, 0, mbRightButton, 0},
        {evMouseUp, 0, 0, 0, 0},
        {evMouseWheel, 8, 8, 0, meWheelUp},
        {evMouseWheel, 8, 8, 0, meWheelDown},
    };
    EXPECT_EQ(seen, expected);
    // A held button repeats as evMouseAuto, first after the double-click delay, then faster.
    d.feed("\x1b[<0;2;2M", 5000);
    // Pops the press itself; the first evMouseAuto comes after doubleDelay, and the next one after
    // a further repeatDelay.
    d.pop(e);
    d.tick(5000 + TEventQueue::doubleDelay);
    ASSERT_TRUE(d.pop(e));
    EXPECT_EQ(e.what, evMouseAuto);
    d.tick(5000 + TEventQueue::doubleDelay + TEventQueue::repeatDelay);
    ASSERT_TRUE(d.pop(e));
    EXPECT_EQ(e.what, evMouseAuto);
}
