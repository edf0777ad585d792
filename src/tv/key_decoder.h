// Turns the bytes a terminal sends into key and mouse events; fed bytes and the time they came, so it
// can be tested without a terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "tv/events.h"

class KeyDecoder {
public:
    // A lone ESC becomes the Esc key when nothing followed it for this long; what follows sooner is
    // read as Alt plus that key, or as an escape sequence.
    static constexpr uint64_t escDelayMs = 40;

    // Bytes that arrived at nowMs (a monotonic clock).
    void feed(std::string_view bytes, uint64_t nowMs);
    // Time passed without input: completes a waiting ESC and repeats a held mouse button (evMouseAuto).
    void tick(uint64_t nowMs);
    bool pop(TEvent& event);
    bool empty() const { return events.empty(); }
    // Milliseconds until tick has something to do, or -1 when nothing waits on time.
    int msUntilDue(uint64_t nowMs) const;

private:
    // Decodes what it can from the front of pending; false when the rest may be an incomplete sequence.
    bool decodeOne(uint64_t nowMs, bool flush);
    void decodeCsi(std::string_view params, char final, bool alt);
    void decodeSs3(char final, bool alt);
    void decodeSgrMouse(std::string_view params, bool release, uint64_t nowMs);
    void decodeUtf8(std::string_view bytes, bool alt);
    void pushKey(uint16_t keyCode, uint16_t shiftState = 0, char32_t codePoint = 0);
    void pushMouse(uint16_t what, TPoint where, uint8_t buttons, uint16_t flags);

    std::string pending;
    uint64_t pendingSince = 0;
    std::deque<TEvent> events;
    // Mouse state for double clicks and auto repeat.
    uint8_t held = 0;
    TPoint lastWhere;
    uint8_t lastPressButton = 0;
    TPoint lastPressWhere;
    uint64_t lastPressTime = 0;
    bool hasLastPress = false;
    uint64_t lastMouseTime = 0;
    bool repeating = false;
};
