// Messages on standard error.
#include "os/message_line.h"

#include <cstdio>
#include <cstring>

namespace os {

std::string escapeControlBytes(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    // Appends "\x" and two uppercase hex digits, high nibble first, so the byte 0x1F becomes
    // "\x1F".
    auto byteAsHex = [&](unsigned char c) {
        shown += "\\x";
        shown += hex[c >> 4];
        shown += hex[c & 0xF];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // ESC is tested before the general C0 range so that it gets the short \e form rather than
        // \x1B.
        if (c == 0x1B) {
            shown += "\\e";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            byteAsHex(c);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: a terminal in UTF-8 may take them as controls (U+009B opens a sequence).
            byteAsHex(c);
            // The ++i consumes the continuation byte so the loop does not look at it again, so C2
            // 9B becomes "\xC2\x9B"; a 0xC2 followed by a byte outside 0x80 to 0x9F passes through
            // unchanged.
            byteAsHex(static_cast<unsigned char>(text[++i]));
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

std::string causeText(int systemError) {
    if (systemError == notRegularFile) return "Not a regular file";
    return std::strerror(systemError);
}

std::string messageLine(const Failure& failure) {
    std::string text;
    // Every byte 0x03 is dropped from whichever text is chosen, and the short text wins whenever
    // it is not empty.
    for (char c : failure.shortText.empty() ? failure.message : failure.shortText)
        if (c != '\3') text += c;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::string line = "brevant: ";
    if (!failure.path.empty()) line += failure.path + ": ";
    line += text;
    if (failure.systemError != 0) line += ": " + causeText(failure.systemError);
    // The path and the system's cause text are escaped too, and the final newline is appended
    // after escaping so it stays a real line end.
    return escapeControlBytes(line) + '\n';
}

void reportFailure(const Failure& failure) {
    std::string line = messageLine(failure);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

Failure standardOutputFailure(int systemError) {
    return Failure("Unable to write to standard output", {}, systemError);
}

} // namespace os
