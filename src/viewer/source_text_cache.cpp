// The source text cache: a clock (second-chance) choice among five entries, each holding one window of
// lines read from the file at the offsets the scan recorded.
#include "viewer/source_text_cache.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "os/input_file.h"
#include "viewer/cached_file.h"
#include "xref/model.h"

LineList::LineList() : TNSCollection(50, 0) {
    shouldDelete = false;
}

void LineList::append(std::string_view text, StringPool& pool) {
    const char* copy = pool.copyString(text);
    insert(pool.make<std::string_view>(copy, text.size()));
}

std::string_view LineList::text(ccIndex index) const {
    return *static_cast<const std::string_view*>(at(index));
}

CachedFile::CachedFile() = default;

CachedFile::~CachedFile() {
    delete lines;
}

int CachedFile::matches(std::string_view aName) const {
    return name == aName ? 0 : 1;
}

bool CachedFile::tryReuse(std::string_view aName) {
    if (useCount > 0) {
        --useCount;
        return false;
    }
    useCount = 1;
    name = aName;
    return true;
}

namespace {

bool sameValues(const std::vector<std::uint32_t>& copy, const LineStartTable& table) {
    if (copy.size() != table.getCount()) return false;
    std::size_t at = 0;
    bool same = true;
    table.forEachRun([&](std::span<const std::uint32_t> run) {
        same = same && std::equal(run.begin(), run.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
        at += run.size();
    });
    return same;
}

std::uint32_t risingRunLength(const std::vector<std::uint32_t>& table) {
    std::uint32_t length = 0;
    while (length < table.size() && (length == 0 || table[length] > table[length - 1]))
        ++length;
    return length;
}

} // namespace

void CachedFile::assign(std::string_view aName, std::vector<std::uint32_t> aLineStarts) {
    name = aName;
    lineStarts = std::move(aLineStarts);
    recordedLines = risingRunLength(lineStarts);
    firstLine = -1;
    // The old lines live in the pool that is reset here: nobody may read them any more.
    delete lines;
    lines = nullptr;
    pool.reset();
}

void CachedFile::load(std::uint32_t first, std::uint32_t count) {
    if (lines != nullptr && firstLine == first && lineCount == count) return;
    firstLine = first;
    lineCount = count;
    pool.reset();
    delete lines;
    lines = new LineList;
    readWindow();
}

namespace {

// The bytes of a file from one offset to the size the file had when it was opened, however it grew since.
class BoundedReader {
public:
    BoundedReader(int fd, std::uint64_t from, std::uint64_t size)
        : fd(fd), position(from), left(from < size ? size - from : 0) {}

    // Reads one line up to its newline (consumed, not kept), keeping at most `keep` bytes of it. Answers
    // false at the end, with `text` empty.
    bool readLine(std::string& text, std::size_t keep) {
        text.clear();
        int c = get();
        if (c < 0) return false;
        bool cut = false;
        for (; c >= 0 && c != '\n'; c = get()) {
            if (text.size() < keep) {
                text.push_back(static_cast<char>(c));
            } else {
                cut = true;
            }
        }
        // A CRLF source: the CR belongs to the line end, not to the text.
        if (!cut && !text.empty() && text.back() == '\r') text.pop_back();
        return true;
    }

private:
    int get() {
        if (next == end && !refill()) return -1;
        return static_cast<unsigned char>(*next++);
    }
    bool refill() {
        if (left == 0) return false;
        ssize_t got;
        do
            got = ::pread(fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, left)),
                          static_cast<off_t>(position));
        while (got < 0 && errno == EINTR);
        if (got <= 0) return false;
        position += static_cast<std::uint64_t>(got);
        left -= static_cast<std::uint64_t>(got);
        next = buffer;
        end = buffer + got;
        return true;
    }

    int fd;
    std::uint64_t position;
    std::uint64_t left;
    char buffer[4096];
    const char* next = buffer;
    const char* end = buffer;
};

} // namespace

void CachedFile::readWindow() {
    // Only a regular file is read, never further than its size: a name that now leads to a FIFO or a
    // device shows as an empty file, as a missing one does.
    os::InputFile file;
    if (!name.empty()) file = os::openInputFile(name);
    std::uint64_t offset = 0;
    bool readable = file.descriptor.isOpen();
    if (readable && firstLine > 0) {
        // A window below the last recorded line has nothing to show, even if the file grew since the scan.
        auto position = static_cast<std::uint32_t>(firstLine - 1);
        readable = position < recordedLines;
        if (readable) offset = lineStarts[position];
    }
    BoundedReader reader(file.descriptor.get(), offset, readable ? file.size : 0);
    std::string text;
    for (std::int64_t i = 0; i < lineCount; ++i) {
        if (!reader.readLine(text, keptLineBytes)) text.clear();
        lines->append(text, pool);
    }
}

SourceTextCache::SourceTextCache() : TNSCollection(slotCount, 0) {}

SourceTextCache::~SourceTextCache() {
    shutDown();
}

void SourceTextCache::freeItem(void* item) {
    delete static_cast<CachedFile*>(item);
}

CachedFile* SourceTextCache::entryAt(int slot) const {
    return slot >= 0 && slot < count ? static_cast<CachedFile*>(at(slot)) : nullptr;
}

CachedFile* SourceTextCache::currentEntry() const {
    return entryAt(current);
}

int SourceTextCache::placeNewEntry(CachedFile* entry) {
    for (ccIndex i = 0; i < count; ++i) {
        if (at(i) == nullptr) {
            atPut(i, entry);
            return i;
        }
    }
    return insert(entry);
}

void SourceTextCache::select(const SourceFileEntry& file) {
    for (ccIndex i = 0; i < count; ++i) {
        CachedFile* entry = entryAt(i);
        if (entry == nullptr || entry->matches(file.name) != 0) continue;
        current = hand = i;
        ++entry->useCount;
        if (!sameValues(entry->lineStarts, file.lineStarts))
            entry->assign(file.name, file.lineStarts.toVector());
        return;
    }
    for (;;) {
        hand = (hand + 1) % capacity;
        CachedFile* entry = entryAt(hand);
        if (entry == nullptr) {
            entry = new CachedFile;
            current = placeNewEntry(entry);
        } else if (entry->tryReuse(file.name)) {
            current = hand;
        } else {
            continue;
        }
        entry->assign(file.name, file.lineStarts.toVector());
        ++entry->useCount;
        return;
    }
}

void SourceTextCache::loadWindow(std::uint32_t firstLine, std::uint32_t lineCount) {
    if (CachedFile* entry = currentEntry()) entry->load(firstLine, lineCount);
}

const LineList* SourceTextCache::currentLines() const {
    CachedFile* entry = currentEntry();
    return entry != nullptr ? entry->lines : nullptr;
}

void SourceTextCache::clear() {
    freeAll();
}
