// Test sink that turns each scanner call into one line of text, and a helper that scans text in memory.
#pragma once

#include "scan/source_scanner.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ScannedToken {
    TokenKind kind;
    std::string text;
    std::uint32_t line;
};

struct DeliveredNewLine {
    std::uint32_t line;
    std::uint64_t offset;
};

struct ScannerRecorder {
    std::vector<ScannedToken> tokens;
    std::vector<DeliveredNewLine> newLines;
    std::string events; // tokens and newline deliveries interleaved, one line each

    void noteToken(TokenKind kind, std::string_view text, std::uint32_t line);
    void noteNewLine(std::uint32_t line, std::uint64_t offset);
    // "kind line text" per token, with a newline in the text written as \n.
    std::string tokenLines() const;
};

struct ScanOutcome {
    ScannerRecorder recorder;
    std::uint32_t finalLine;
};

// Scans `text` through a buffer of `bufferSize` bytes filled at most `chunk` bytes per read.
ScanOutcome scanText(std::string_view text, std::size_t bufferSize = SourceScanner::defaultBufferSize,
                     std::size_t chunk = SIZE_MAX);

const char* kindName(TokenKind kind);
