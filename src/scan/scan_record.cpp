// Scanning one file's bytes into a record.
#include "scan/scan_record.h"

#include "scan/name_hash.h"

#include <algorithm>

void FileScanRecord::clear() {
    nameText.clear();
    names.clear();
    occurrences.clear();
    definitions.clear();
    lineStarts.clear();
    lineCount = 0;
    groupedLines.clear();
    groupStarts.clear();
    groupedDefinitions.clear();
    // Usually empty already: the database took the last file's table.
    lineStartTable.assign({});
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
    std::uint64_t hash = identifierHash(text);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        std::uint32_t slot = slots[i];
        if (slot == 0) {
            names.push_back({hash, static_cast<std::uint32_t>(nameText.size()),
                             static_cast<std::uint32_t>(text.size()),
                             static_cast<std::uint32_t>(occurrences.size())});
            nameText.append(text);
            slots[i] = static_cast<std::uint32_t>(names.size());
            return static_cast<std::uint32_t>(names.size() - 1);
        }
        const Name& name = names[slot - 1];
        if (name.hash == hash && textOf(name) == text) return slot - 1;
    }
}

void FileScanRecord::growIndex() {
    slots.assign(std::max<std::size_t>(slots.size() * 2, 256), 0);
    std::size_t mask = slots.size() - 1;
    for (std::uint32_t n = 0; n < names.size(); ++n) {
        std::size_t i = names[n].hash & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = n + 1;
    }
}

void FileScanRecord::group() {
    lineStartTable.reserveMore(static_cast<std::uint32_t>(lineStarts.size()));
    for (const LineStart& lineStart : lineStarts)
        lineStartTable.atInsert(lineStart.line, lineStart.offset);

    // A counting sort by name; each name's lines keep their order.
    groupStarts.assign(names.size() + 1, 0);
    for (const Occurrence& occurrence : occurrences)
        ++groupStarts[occurrence.name + 1];
    for (std::size_t n = 1; n < groupStarts.size(); ++n)
        groupStarts[n] += groupStarts[n - 1];
    groupedLines.resize(occurrences.size());
    std::vector<std::uint32_t>& next = cursors;
    next.assign(groupStarts.begin(), groupStarts.end() - 1);
    // Mostly in order already: a name is marked when it is read, or at the brace of its body.
    if (!std::is_sorted(definitions.begin(), definitions.end()))
        std::sort(definitions.begin(), definitions.end());
    definitions.erase(std::unique(definitions.begin(), definitions.end()), definitions.end());
    auto definition = definitions.begin();
    for (std::uint32_t i = 0; i < occurrences.size(); ++i) {
        const Occurrence& occurrence = occurrences[i];
        if (definition != definitions.end() && *definition == i) {
            groupedDefinitions.push_back(next[occurrence.name]);
            ++definition;
        }
        groupedLines[next[occurrence.name]++] = occurrence.line;
    }
    if (!std::is_sorted(groupedDefinitions.begin(), groupedDefinitions.end()))
        std::sort(groupedDefinitions.begin(), groupedDefinitions.end());
}

void recordScan(ByteSource& source, FileScanRecord& record, std::size_t bufferSize) {
    record.clear();
    ScanRecorder recorder(record);
    SourceScanner scanner(source, bufferSize);
    scanner.scan(recorder);
    record.lineCount = scanner.currentLine();
    record.group();
}
