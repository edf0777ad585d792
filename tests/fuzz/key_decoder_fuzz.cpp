// libFuzzer harness for the key decoder: terminal bytes arrive in pieces at made-up times. Whatever comes,
// the decoder ends every piece without reading past it, gives only well-formed events, and after a pause
// has nothing left that is already due.
#include "tv/key_decoder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void require(bool holds) {
    if (!holds) __builtin_trap();
}

void drain(KeyDecoder& decoder) {
    TEvent event;
    while (decoder.pop(event)) {
        switch (event.what) {
        case evKeyDown: {
            // A character comes as a printable code point: never a control character, a surrogate or
            // beyond Unicode.
            char32_t cp = event.keyDown.codePoint;
            require(cp == 0 || (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) &&
                                !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF));
            break;
        }
        case evMouseDown:
        case evMouseUp:
        case evMouseMove:
        case evMouseAuto:
        case evMouseWheel:
            require(event.mouse.where.x >= 0 && event.mouse.where.y >= 0);
            break;
        default:
            require(false);
        }
    }
}

} // namespace

// Bytes are taken from the front of the input, the lengths of the pieces and the pauses from its back
// (FuzzedDataProvider), so seeds of plain terminal bytes mean what they say.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    KeyDecoder decoder;
    std::uint64_t now = 1000;
    while (input.remaining_bytes() > 0) {
        std::string piece = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(1, 24));
        decoder.feed(piece, now);
        drain(decoder);
        // As the terminal driver does after every wait for input.
        now += input.ConsumeIntegralInRange<std::uint64_t>(0, 120);
        decoder.tick(now);
        drain(decoder);
    }
    now += 1000;
    decoder.tick(now);
    drain(decoder);
    // Whatever was due has been done: a lone ESC became a key, and a held button repeats later.
    require(decoder.msUntilDue(now) != 0);
    return 0;
}
