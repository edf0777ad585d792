// The cache of source text a viewer draws from: one window of consecutive lines for each of a few
// files, read from disk at the line offsets that the scan recorded.
#pragma once

#include <cstdint>
#include <string_view>

#include "tv/collections.h"

class CachedFile;
class SourceFileEntry;
class StringPool;

// The lines of one loaded window, in file order. A line holds its bytes as read (NULs and control bytes
// included), without its newline and without a trailing CR, cut to `CachedFile::keptLineBytes`. The texts
// belong to the pool of the entry that loaded them.
class LineList : public TNSCollection {
public:
    LineList();

    void append(std::string_view text, StringPool& pool);
    std::string_view text(ccIndex index) const;
};

// Five slots cycled by a clock (second-chance) hand. Slots are positions of the collection; a slot past
// the count is empty (null). Entries keep copies of what they read by, so a cache never points into a
// database.
class SourceTextCache : public TNSCollection {
public:
    static constexpr int slotCount = 5;

    SourceTextCache();
    ~SourceTextCache() override;

    // Makes the file current: the entry cached under its name, or a new or taken-over one. An entry of the
    // same name read with other line starts (the same path scanned twice) is read again with these.
    void select(const SourceFileEntry& file);
    // Has the current entry hold `count` lines from `firstLine` on (reading only when they changed).
    void loadWindow(std::uint32_t firstLine, std::uint32_t count);
    // The current entry's lines; null when there is no current entry or it has loaded nothing yet.
    const LineList* currentLines() const;
    // Frees every entry. `current` keeps its value.
    void clear();

    // The entry in `slot`, or null when the slot is empty.
    CachedFile* entryAt(int slot) const;

    // Slot of the entry in use.
    int current = 0;
    // Number of slots the hand cycles through.
    int capacity = slotCount;
    // Where the clock hand stands. It is `current` except right after a new entry was placed: the new
    // entry takes the first free position, which may lie before the hand.
    int hand = 0;

protected:
    void freeItem(void* item) override;

private:
    CachedFile* currentEntry() const;
    int placeNewEntry(CachedFile* entry);
};
