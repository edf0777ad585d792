// Decoding of xterm-style input: keys, escape sequences with modifiers, UTF-8 text and SGR mouse reports.
#include "tv/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "tv/text.h"

namespace {

// Modifier bits of xterm's parameter (value - 1).
constexpr int modShift = 1, modAlt = 2, modCtrl = 4;
// A sequence longer than this is garbage and is dropped.
constexpr size_t maxSequence = 64;

// Splits on ';' and parses each part as decimal; an empty or non-numeric part gives -1. "" gives
// {-1}, "1;5" gives {1, 5}, "2;" gives {2, -1}. The result always has at least one element.
std::vector<int> numbers(std::string_view params) {
    std::vector<int> out;
    while (true) {
        size_t semi = params.find(';');
        std::string_view part = params.substr(0, semi);
        int value = 0;
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        out.push_back(ec == std::errc() && ptr == part.data() + part.size() ? value : -1);
        if (semi == std::string_view::npos) return out;
        params.remove_prefix(semi + 1);
    }
}

// Turns modifier bits into the event's shift-state flags.
uint16_t shiftState(int mods) {
    uint16_t s = 0;
    if (mods & modShift) s |= kbShift;
    if (mods & modAlt) s |= kbAltShift;
    if (mods & modCtrl) s |= kbCtrlShift;
    return s;
}

// The key code of an editing or arrow key with modifiers, in the classic codes where they exist.
uint16_t modifiedKey(uint16_t base, int mods) {
    // Ctrl is tried before Shift. A combination with no classic code keeps the base key, while
    // shiftState still reports the modifiers.
    if (mods & modCtrl) {
        switch (base) {
        case kbLeft:
            return kbCtrlLeft;
        case kbRight:
            return kbCtrlRight;
        case kbHome:
            return kbCtrlHome;
        case kbEnd:
            return kbCtrlEnd;
        case kbPgUp:
            return kbCtrlPgUp;
        case kbPgDn:
            return kbCtrlPgDn;
        case kbDel:
            return kbCtrlDel;
        case kbIns:
            return kbCtrlIns;
        default:
            break;
        }
    }
    if (mods & modShift) {
        if (base == kbDel) return kbShiftDel;
        if (base == kbIns) return kbShiftIns;
        if (base == kbTab) return kbShiftTab;
    }
    return base;
}

// Function key n (1..12) with modifiers.
uint16_t functionKey(int n, int mods) {
    // F11 and F12 ignore modifiers. For F1 to F10, the code assumes each modified family runs in
    // steps of one high byte: Ctrl with F3 gives kbCtrlF1 + 0x200. Alt wins over Ctrl, and Ctrl
    // over Shift.
    if (n > 10) return n == 11 ? kbF11 : kbF12;
    auto offset = static_cast<uint16_t>((n - 1) << 8);
    if (mods & modAlt) return static_cast<uint16_t>(kbAltF1 + offset);
    if (mods & modCtrl) return static_cast<uint16_t>(kbCtrlF1 + offset);
    if (mods & modShift) return static_cast<uint16_t>(kbShiftF1 + offset);
    return static_cast<uint16_t>(kbF1 + offset);
}

// Length from the lead byte. Continuation bytes, 0xC0, 0xC1 and bytes above 0xF4 give 0.
int utf8Length(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

} // namespace

void KeyDecoder::pushKey(uint16_t keyCode, uint16_t state, char32_t codePoint) {
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = keyCode;
    e.keyDown.controlKeyState = state;
    e.keyDown.codePoint = codePoint;
    events.push_back(e);
}

void KeyDecoder::pushMouse(uint16_t what, TPoint where, uint8_t buttons, uint16_t flags) {
    TEvent e;
    e.what = what;
    e.mouse.where = where;
    e.mouse.buttons = buttons;
    e.mouse.eventFlags = flags;
    e.mouse.controlKeyState = 0;
    e.mouse.doubleClick = flags & meDoubleClick;
    events.push_back(e);
}

// pendingSince marks when the oldest undecoded byte arrived. Decoding stops when decodeOne waits
// for more bytes. If anything was consumed, the clock restarts for the rest. Example: "a\x1B"
// yields 'a', and ESC waits, timed from now.
void KeyDecoder::feed(std::string_view bytes, uint64_t nowMs) {
    if (bytes.empty()) return;
    if (pending.empty()) pendingSince = nowMs;
    pending += bytes;
    size_t before = pending.size();
    while (!pending.empty() && decodeOne(nowMs, false)) {
    }
    if (pending.size() != before) pendingSince = nowMs;
}

// Once bytes have waited escDelayMs, flush mode forces them out: a lone ESC becomes Esc, an
// unfinished "ESC [" becomes Alt+[. While a button is held, the first evMouseAuto comes after
// doubleDelay and later ones every repeatDelay.
void KeyDecoder::tick(uint64_t nowMs) {
    if (!pending.empty() && nowMs - pendingSince >= escDelayMs)
        while (!pending.empty())
            decodeOne(nowMs, true);
    if (held) {
        uint64_t delay = repeating ? TEventQueue::repeatDelay : TEventQueue::doubleDelay;
        if (nowMs - lastMouseTime >= delay) {
            pushMouse(evMouseAuto, lastWhere, held, 0);
            lastMouseTime = nowMs;
            repeating = true;
        }
    }
}

// -1 means nothing is due. Otherwise it gives the milliseconds until the earliest deadline, or 0
// if that deadline has passed.
int KeyDecoder::msUntilDue(uint64_t nowMs) const {
    int due = -1;
    auto consider = [&](uint64_t at) {
        int ms = at > nowMs ? static_cast<int>(at - nowMs) : 0;
        due = due < 0 ? ms : std::min(due, ms);
    };
    if (!pending.empty()) consider(pendingSince + escDelayMs);
    if (held) consider(lastMouseTime + (repeating ? TEventQueue::repeatDelay : TEventQueue::doubleDelay));
    return due;
}

bool KeyDecoder::pop(TEvent& event) {
    if (events.empty()) return false;
    event = events.front();
    events.pop_front();
    return true;
}

// Returns false only when flush is off and more bytes could complete what is pending. Every true
// return has removed at least one byte, so the loops in feed and tick end.
bool KeyDecoder::decodeOne(uint64_t nowMs, bool flush) {
    auto b = static_cast<unsigned char>(pending[0]);
    if (b == 0x1B) {
        // A lone ESC may be the start of a sequence, so it becomes the Esc key only when flushing.
        if (pending.size() == 1) {
            if (!flush) return false;
            pushKey(kbEsc);
            pending.erase(0, 1);
            return true;
        }
        size_t start = 1;
        bool alt = false;
        // ESC ESC [ ... : Alt with a sequence, as some terminals send it.
        if (pending[1] == 0x1B && pending.size() >= 3 && (pending[2] == '[' || pending[2] == 'O')) {
            start = 2;
            alt = true;
        }
        char c = pending[start];
        if (c == '[') {
            // Parameter bytes run to a final byte in 0x40 to 0x7E. Example: "\x1B[1;5C" gives
            // params "1;5" and final 'C'.
            for (size_t i = start + 1; i < pending.size(); ++i) {
                auto ch = static_cast<unsigned char>(pending[i]);
                if (ch >= 0x40 && ch <= 0x7E) {
                    std::string_view params(pending.data() + start + 1, i - start - 1);
                    // A leading '<' marks an SGR mouse report; a final 'm' is a release.
                    if (!params.empty() && params[0] == '<')
                        decodeSgrMouse(params.substr(1), ch == 'm', nowMs);
                    else
                        decodeCsi(params, static_cast<char>(ch), alt);
                    pending.erase(0, i + 1);
                    return true;
                }
                // A byte outside both ranges, or an overlong sequence, ends the attempt. Only ESC
                // and '[' are dropped, and the remaining bytes are decoded as ordinary input next
                // round.
                if (ch < 0x20 || ch > 0x3F || i > maxSequence) {
                    // Not a sequence after all: drop the introducer, keep the rest.
                    pending.erase(0, start + 1);
                    return true;
                }
            }
            // An unfinished sequence waits. On flush, ESC and '[' become Alt+[ and the rest is
            // decoded afterwards.
            if (!flush) return false;
            pushKey(getAltCode('['), kbAltShift);
            pending.erase(0, start + 1);
            return true;
        }
        if (c == 'O') {
            // An SS3 sequence is exactly one byte after 'O'.
            if (pending.size() > start + 1) {
                decodeSs3(pending[start + 1], alt);
                pending.erase(0, start + 2);
                return true;
            }
            if (!flush) return false;
            pushKey(getAltCode('O'), kbAltShift);
            pending.erase(0, start + 1);
            return true;
        }
        // ESC ESC not followed by '[' or 'O' is read as a plain Esc. The second ESC is decoded in
        // the next round.
        if (c == 0x1B) {
            pushKey(kbEsc);
            pending.erase(0, 1);
            return true;
        }
        // ESC and a key: the key with Alt.
        auto k = static_cast<unsigned char>(c);
        // ESC followed by a multibyte character gives that character with Alt. An invalid lead
        // byte drops ESC and that byte. An unfinished character waits unless flushing, and then
        // does the same.
        if (k >= 0x80) {
            int len = utf8Length(k);
            if (len == 0 || pending.size() < 1 + static_cast<size_t>(len)) {
                if (len != 0 && !flush) return false;
                pending.erase(0, 2);
                return true;
            }
            decodeUtf8(std::string_view(pending).substr(1, static_cast<size_t>(len)), true);
            pending.erase(0, 1 + static_cast<size_t>(len));
            return true;
        }
        // A zero from getAltCode falls through to the other cases. Control bytes that none of the
        // cases match give no event, but both bytes are still consumed.
        if (uint16_t code = getAltCode(c))
            pushKey(code, kbAltShift);
        else if (k == 0x0D || k == 0x0A)
            pushKey(kbEnter, kbAltShift);
        else if (k == 0x7F || k == 0x08)
            pushKey(kbBack, kbAltShift);
        else if (k >= 0x20)
            pushKey(keyCodeOf(c), kbAltShift, k);
        pending.erase(0, 2);
        return true;
    }
    // CR and LF both give Enter, and DEL and BS both give Backspace. Other bytes from 0x01 to 0x1A
    // become Ctrl keys whose code is the byte itself. Bytes 0x00 and 0x1C to 0x1F give nothing.
    if (b < 0x80) {
        switch (b) {
        case 0x0D:
        case 0x0A:
            pushKey(kbEnter);
            break;
        case 0x09:
            pushKey(kbTab);
            break;
        case 0x7F:
        case 0x08:
            pushKey(kbBack);
            break;
        default:
            if (b >= 0x20)
                pushKey(keyCodeOf(static_cast<char>(b)), 0, b);
            else if (b >= 0x01 && b <= 0x1A)
                pushKey(b, kbCtrlShift);
            break;
        }
        pending.erase(0, 1);
        return true;
    }
    int len = utf8Length(b);
    if (len == 0) {
        pending.erase(0, 1); // a stray byte that starts no character
        return true;
    }
    // An unfinished character waits. When flushing, everything pending is discarded.
    if (pending.size() < static_cast<size_t>(len)) {
        if (!flush) return false;
        pending.clear();
        return true;
    }
    decodeUtf8(std::string_view(pending).substr(0, static_cast<size_t>(len)), false);
    pending.erase(0, static_cast<size_t>(len));
    return true;
}

// The bytes must form exactly one character. U+FFFD from a cell that is not U+FFFD means the cell
// had no mapping, so the byte run is dropped. A cell below 0x100 doubles as the key code.
void KeyDecoder::decodeUtf8(std::string_view bytes, bool alt) {
    size_t pos = 0;
    TCellChar cell = nextCellChar(bytes, pos);
    if (pos != bytes.size()) return; // not valid UTF-8
    char32_t cp = cellToUnicode(cell);
    if (cp == 0xFFFD && cell != 0xFFFD) return;
    auto code = static_cast<uint16_t>(cell < 0x100 ? cell : 0);
    pushKey(code, alt ? kbAltShift : 0, cp);
}

void KeyDecoder::decodeCsi(std::string_view params, char final, bool alt) {
    std::vector<int> n = numbers(params);
    // A missing first parameter counts as 1, and the second carries the modifiers plus 1. Example:
    // "1;5" with final 'D' gives mods 4, so kbCtrlLeft with kbCtrlShift.
    int p1 = n[0] < 0 ? 1 : n[0];
    int mods = n.size() > 1 && n[1] > 0 ? n[1] - 1 : 0;
    if (alt) mods |= modAlt;
    uint16_t base = 0;
    switch (final) {
    case 'A':
        base = kbUp;
        break;
    case 'B':
        base = kbDown;
        break;
    case 'C':
        base = kbRight;
        break;
    case 'D':
        base = kbLeft;
        break;
    case 'H':
        base = kbHome;
        break;
    case 'F':
        base = kbEnd;
        break;
    // Shift-Tab is always reported with Shift alone; its parameters are ignored.
    case 'Z':
        pushKey(kbShiftTab, kbShift);
        return;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        pushKey(functionKey(final - 'P' + 1, mods), shiftState(mods));
        return;
    case '^': // rxvt's form of Ctrl with the editing and function keys
        mods |= modCtrl;
        [[fallthrough]];
    case '~':
        // Examples of the numbered keys: 5 gives PgUp, 15 gives F5, 17 gives F6 (17 - 11), 23
        // gives F11 (23 - 12). The gaps at 16 and 22 give no event.
        switch (p1) {
        case 1:
        case 7:
            base = kbHome;
            break;
        case 2:
            base = kbIns;
            break;
        case 3:
            base = kbDel;
            break;
        case 4:
        case 8:
            base = kbEnd;
            break;
        case 5:
            base = kbPgUp;
            break;
        case 6:
            base = kbPgDn;
            break;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            pushKey(functionKey(p1 - 10, mods), shiftState(mods));
            return;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            pushKey(functionKey(p1 - 11, mods), shiftState(mods));
            return;
        case 23:
        case 24:
            pushKey(functionKey(p1 - 12, mods), shiftState(mods));
            return;
        default:
            return;
        }
        break;
    default:
        return; // a sequence we do not use (focus reports, device answers)
    }
    pushKey(modifiedKey(base, mods), shiftState(mods));
}

void KeyDecoder::decodeSs3(char final, bool alt) {
    // SS3 carries no modifier parameter. Only the ESC ESC form adds Alt.
    int mods = alt ? modAlt : 0;
    switch (final) {
    case 'A':
        pushKey(kbUp, shiftState(mods));
        break;
    case 'B':
        pushKey(kbDown, shiftState(mods));
        break;
    case 'C':
        pushKey(kbRight, shiftState(mods));
        break;
    case 'D':
        pushKey(kbLeft, shiftState(mods));
        break;
    case 'H':
        pushKey(kbHome, shiftState(mods));
        break;
    case 'F':
        pushKey(kbEnd, shiftState(mods));
        break;
    case 'M':
        pushKey(kbEnter, shiftState(mods));
        break;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        pushKey(functionKey(final - 'P' + 1, mods), shiftState(mods));
        break;
    default:
        break;
    }
}

void KeyDecoder::decodeSgrMouse(std::string_view params, bool release, uint64_t nowMs) {
    std::vector<int> n = numbers(params);
    // Parameters are button code, column and row, with columns and rows 1-based. Example: "0;10;5"
    // is a left press at (9,4).
    if (n.size() != 3 || n[0] < 0 || n[1] < 1 || n[2] < 1) return;
    int code = n[0];
    TPoint where{n[1] - 1, n[2] - 1};
    // Every report moves the auto-repeat point and restarts it from the first, longer delay.
    lastWhere = where;
    lastMouseTime = nowMs;
    repeating = false;
    // A wheel report has bit 64 set. Low bits 0 mean up and 1 mean down; other values give no
    // event.
    if (code & 64) {
        if ((code & 3) <= 1) pushMouse(evMouseWheel, where, held, (code & 3) == 0 ? meWheelUp : meWheelDown);
        return;
    }
    static constexpr uint8_t buttonBits[4] = {mbLeftButton, mbMiddleButton, mbRightButton, 0};
    uint8_t button = buttonBits[code & 3];
    // Motion has bit 32 set and is reported only while a button is held.
    if (code & 32) {
        if (held) pushMouse(evMouseMove, where, held, meMouseMoved);
        return;
    }
    if (release || button == 0) {
        // Releasing a known button clears only its bit. Low bits 3, a release that names no
        // button, clear all of them.
        held = button ? static_cast<uint8_t>(held & ~button) : 0;
        pushMouse(evMouseUp, where, held, 0);
        return;
    }
    held |= button;
    // A double click needs the same button, the same cell, and no more than doubleDelay since the
    // last press. After a double, hasLastPress is false, so a third press cannot pair with it.
    bool isDouble = hasLastPress && button == lastPressButton && where == lastPressWhere &&
                    nowMs - lastPressTime <= TEventQueue::doubleDelay;
    // A third click starts a new pair.
    hasLastPress = !isDouble;
    lastPressButton = button;
    lastPressWhere = where;
    lastPressTime = nowMs;
    pushMouse(evMouseDown, where, held, isDouble ? meDoubleClick : 0);
}
