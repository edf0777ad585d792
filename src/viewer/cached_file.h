// One file of the source text cache: its name, its line offsets and the window of lines loaded from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xref/string_pool.h"

class LineList;

class CachedFile {
public:
    // A line keeps at most this many bytes: far more than the 100 characters the viewer can show, and
    // small enough that a minified file of one huge line costs little.
    static constexpr std::size_t keptLineBytes = 1023;
    static constexpr std::size_t poolBlockSize = 1024;

    CachedFile();
    virtual ~CachedFile();
    CachedFile(const CachedFile&) = delete;
    CachedFile& operator=(const CachedFile&) = delete;

    // 0 when `aName` is this entry's file name (byte-wise), non-zero otherwise.
    virtual int matches(std::string_view aName) const;
    // Second chance: an entry with uses left gives one up and answers false; one with none is taken over
    // for `aName` (useCount 1) and answers true.
    bool tryReuse(std::string_view aName);
    // Points the entry at another file, keeping copies of its name and line starts; the next load reads.
    void assign(std::string_view aName, std::vector<std::uint32_t> aLineStarts);
    // Holds `count` lines from `first` on; reads the file only when the window changed. Lines past the end
    // of the file, and every line of a file that cannot be opened, are empty.
    void load(std::uint32_t first, std::uint32_t count);

    LineList* lines = nullptr;
    std::vector<std::uint32_t> lineStarts;
    // Lines whose start the table records: the rising run at its head. The copies that follow it (a
    // newline the scan delivered more than once) name no line, so no window starts from them.
    std::uint32_t recordedLines = 0;
    // First line and line count of the loaded window; -1 while nothing valid is loaded.
    std::int64_t firstLine = -1;
    std::int64_t lineCount = -1;
    StringPool pool{poolBlockSize};
    std::string name;
    int useCount = 0;

private:
    void readWindow();
};
