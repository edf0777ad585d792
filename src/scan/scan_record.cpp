// Scanning one file's bytes into a record.
#include "scan/scan_record.h"

#include <algorithm>

namespace {

std::uint64_t textHash(std::string_view text) {
    // FNV-1a: the names are short, and a file holds a few thousand of them at most.
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001B3ull;
    return h ^ (h >> 32);
}

} // namespace

void FileScanRecord::clear() {
    nameText.clear();
    names.clear();
    occurrences.clear();
    lineStarts.clear();
    lineCount = 0;
    // A record serves file after file: an index grown for one huge file is dropped, not cleared for every
    // small file after it.
    if (slots.size() > 4096) {
        slots.clear();
    } else {
        std::fill(slots.begin(), slots.end(), 0);
    }
}

std::uint32_t FileScanRecord::intern(std::string_view text) {
    if ((names.size() + 1) * 2 > slots.size()) growIndex();
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = textHash(text) & mask;; i = (i + 1) & mask) {
        std::uint32_t slot = slots[i];
        if (slot == 0) {
            names.push_back({static_cast<std::uint32_t>(nameText.size()), static_cast<std::uint32_t>(text.size())});
            nameText.append(text);
            slots[i] = static_cast<std::uint32_t>(names.size());
            return static_cast<std::uint32_t>(names.size() - 1);
        }
        if (textOf(names[slot - 1]) == text) return slot - 1;
    }
}

void FileScanRecord::growIndex() {
    slots.assign(std::max<std::size_t>(slots.size() * 2, 256), 0);
    std::size_t mask = slots.size() - 1;
    for (std::uint32_t n = 0; n < names.size(); ++n) {
        std::size_t i = textHash(textOf(names[n])) & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = n + 1;
    }
}

void recordScan(ByteSource& source, FileScanRecord& record, std::size_t bufferSize) {
    record.clear();
    ScanRecorder recorder(record);
    SourceScanner scanner(source, bufferSize);
    scanner.scan(recorder);
    record.lineCount = scanner.currentLine();
}
