// libFuzzer harness for the scanner: any bytes scan to the end (or the first NUL) through a large buffer
// and through tiny ones with the same calls as the step-by-step matcher, every token is the input's text
// in order, and the scan record that the database takes from a file (definition marks included) is the same
// whatever the buffer.
#include "scan/reference_scanner.h"
#include "scan/scan_record.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void require(bool holds) {
    if (!holds) __builtin_trap();
}

// Every call of the scanner, compact enough to compare millions of scans: a token by its kind, line,
// length and a hash of its text; a newline delivery by its line and offset.
struct Call {
    int kind; // a TokenKind, or -1 for a newline delivery
    std::uint32_t line;
    std::uint64_t length;
    std::size_t textHash;
    friend bool operator==(const Call&, const Call&) = default;
};

struct CallLog {
    std::vector<Call> calls;
    void noteToken(TokenKind kind, std::string_view text, std::uint32_t line) {
        calls.push_back({kind, line, text.size(), std::hash<std::string_view>{}(text)});
    }
    void noteNewLine(std::uint32_t line, std::uint64_t offset) { calls.push_back({-1, line, offset, 0}); }
};

struct Scan {
    CallLog log;
    std::uint32_t finalLine;
    friend bool operator==(const Scan& a, const Scan& b) {
        return a.log.calls == b.log.calls && a.finalLine == b.finalLine;
    }
};

Scan scanThrough(std::string_view text, std::size_t bufferSize, std::size_t chunk) {
    MemoryByteSource source(text, chunk);
    SourceScanner scanner(source, bufferSize);
    Scan scan{};
    scanner.scan(scan.log);
    scan.finalLine = scanner.currentLine();
    return scan;
}

bool sameRecords(const FileScanRecord& a, const FileScanRecord& b) {
    if (a.names.size() != b.names.size() || a.occurrences.size() != b.occurrences.size() ||
        a.lineStarts.size() != b.lineStarts.size() || a.lineCount != b.lineCount ||
        a.definitions != b.definitions)
        return false;
    for (std::size_t i = 0; i < a.occurrences.size(); ++i)
        if (a.nameOf(a.occurrences[i]) != b.nameOf(b.occurrences[i]) ||
            a.occurrences[i].line != b.occurrences[i].line)
            return false;
    for (std::size_t i = 0; i < a.lineStarts.size(); ++i)
        if (a.lineStarts[i].line != b.lineStarts[i].line ||
            a.lineStarts[i].offset != b.lineStarts[i].offset ||
            a.lineStarts[i].occurrencesBefore != b.lineStarts[i].occurrencesBefore)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    Scan large = scanThrough(text, SourceScanner::defaultBufferSize, SIZE_MAX);
    Scan reference{};
    reference.finalLine = ReferenceScanner(text, reference.log).scan();
    require(large == reference);
    for (auto [bufferSize, chunk] : {std::pair<std::size_t, std::size_t>{1, 1}, {7, 3}})
        require(scanThrough(text, bufferSize, chunk) == large);

    // Every token is text of the input, in order, each on the line of its end.
    const std::string_view scanned = text.substr(0, std::min(text.find('\0'), text.size()));
    std::size_t at = 0;
    std::uint32_t lines = 0;
    for (const Call& call : large.log.calls) {
        if (call.kind < 0) continue;
        while (at < scanned.size() && scanned[at] == '\n')
            ++at, ++lines;
        require(call.length > 0 && at + call.length <= scanned.size());
        const std::string_view token = scanned.substr(at, call.length);
        require(std::hash<std::string_view>{}(token) == call.textHash);
        for (char c : token)
            lines += c == '\n';
        at += token.size();
        require(call.line == lines);
    }

    FileScanRecord whole, piecemeal;
    MemoryByteSource all(text);
    recordScan(all, whole);
    MemoryByteSource bytes(text, 1);
    recordScan(bytes, piecemeal, 5);
    require(sameRecords(whole, piecemeal));
    require(whole.lineCount == large.finalLine);
    return 0;
}
