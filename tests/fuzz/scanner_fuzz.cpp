// libFuzzer harness for the scanner: any bytes scan to the end (or the first NUL) through a large buffer
// and through tiny ones with the same calls as the step-by-step matcher, and the scan record that the
// database takes from a file is the same whatever the buffer.
#include "scan/scan_record.h"
#include "scan/reference_scanner.h"
#include "scan/scanner_recorder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void require(bool holds) {
    if (!holds) __builtin_trap();
}

bool sameRecords(const FileScanRecord& a, const FileScanRecord& b) {
    if (a.names.size() != b.names.size() || a.occurrences.size() != b.occurrences.size() ||
        a.lineStarts.size() != b.lineStarts.size() || a.lineCount != b.lineCount)
        return false;
    for (std::size_t i = 0; i < a.occurrences.size(); ++i)
        if (a.nameOf(a.occurrences[i]) != b.nameOf(b.occurrences[i]) || a.occurrences[i].line != b.occurrences[i].line)
            return false;
    for (std::size_t i = 0; i < a.lineStarts.size(); ++i)
        if (a.lineStarts[i].line != b.lineStarts[i].line || a.lineStarts[i].offset != b.lineStarts[i].offset ||
            a.lineStarts[i].occurrencesBefore != b.lineStarts[i].occurrencesBefore)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    ScanOutcome large = scanText(text);
    ScanOutcome reference{};
    reference.finalLine = ReferenceScanner(text, reference.recorder).scan();
    require(large.recorder.events == reference.recorder.events && large.finalLine == reference.finalLine);
    for (auto [bufferSize, chunk] : {std::pair<std::size_t, std::size_t>{1, 1}, {7, 3}}) {
        ScanOutcome small = scanText(text, bufferSize, chunk);
        require(small.recorder.events == large.recorder.events && small.finalLine == large.finalLine);
    }

    // Every token is text of the input, in order, each on the line of its end.
    std::string_view scanned = text.substr(0, std::min(text.find('\0'), text.size()));
    std::size_t at = 0;
    std::uint32_t lines = 0;
    for (const ScannedToken& token : large.recorder.tokens) {
        while (at < scanned.size() && scanned[at] == '\n')
            ++at, ++lines;
        require(!token.text.empty() && scanned.substr(at, token.text.size()) == token.text);
        for (char c : token.text)
            lines += c == '\n';
        at += token.text.size();
        require(token.line == lines);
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
