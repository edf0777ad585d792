// Test sink of the scanner and its in-memory scan helper.
#include "scanner_recorder.h"

// Gives a printable name per token kind. A value outside the listed kinds falls through to "?".
const char* kindName(TokenKind kind) {
    switch (kind) {
    case tkLiteral:
        return "literal";
    case tkKeyword:
        return "keyword";
    case tkIdentifier:
        return "ident";
    case tkNumber:
        return "number";
    case tkCommentOpen:
        return "commentOpen";
    case tkCommentClose:
        return "commentClose";
    case tkOther:
        return "other";
    case tkLineCommentClose:
        return "lineCommentClose";
    case tkLineCommentOpen:
        return "lineCommentOpen";
    }
    return "?";
}

// Writes a newline as the two characters \n, so a token holding a newline still takes one line of
// the event log.
static std::string visible(std::string_view text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// A token is both stored and appended to the event log, so the log keeps its order relative to
// newline deliveries.
void ScannerRecorder::noteToken(TokenKind kind, std::string_view text, std::uint32_t line) {
    tokens.push_back({kind, std::string(text), line});
    events += std::string(kindName(kind)) + " " + std::to_string(line) + " " + visible(text) + "\n";
}

void ScannerRecorder::noteNewLine(std::uint32_t line, std::uint64_t offset) {
    newLines.push_back({line, offset});
    events += "newline " + std::to_string(line) + " @" + std::to_string(offset) + "\n";
}

std::string ScannerRecorder::tokenLines() const {
    std::string out;
    for (const auto& token : tokens)
        out += std::string(kindName(token.kind)) + " " + std::to_string(token.line) + " " +
               visible(token.text) + "\n";
    return out;
}

// The final line is read from the scanner after scan returns, once every newline has been counted.
ScanOutcome scanText(std::string_view text, std::size_t bufferSize, std::size_t chunk) {
    MemoryByteSource source(text, chunk);
    SourceScanner scanner(source, bufferSize);
    ScanOutcome outcome{};
    scanner.scan(outcome.recorder);
    outcome.finalLine = scanner.currentLine();
    return outcome;
}
