// The database file: compact and wide layouts, writer beside reader, the one-identifier lookup and the
// walk through the names.
//
// Compact layout (all integers little-endian; a name is its bytes and a 0x00):
//   0  35    header text "C XReference Data File Version 1.0 "
//   35 1     00        36 1  1A        37 13  zero
//   50 4     EF EF AA 55
//   54 2     N, identifiers
//   56 4N    offset of each token record, in name order
//   then     FE FE 55 AA, M (2 bytes), M file records: name, stamp (4, signed), reserved (4), value list
//   then     N token records: FE, name, value list of references (line low 16 bits, file index high 16)
//   value list: EF, C (2 bytes), C values of 4 bytes
//   then     the definition section, when the database has definition marks (below)
// The wide layout is described byte by byte in docs/database-format.md; its shape is the same with
// 8-byte counts and offsets and varint-coded value lists, and bytes 37 to 44 hold the offset of its
// definition section (0: none).
//
// Definition section (W = 4 compact, 8 wide):
//   4        DE F5 55 AA
//   W        K, identifiers with at least one definition
//   W        D, definition marks in all
//   K(4+W)   per such identifier, ascending: its token index (4), the index of its first mark (W)
//   4D       the marks: the place of each definition in its identifier's reference list, ascending
#include "xref/database_file.h"

#include "os/file_output.h"
#include "os/file_replacement.h"
#include "os/input_file.h"
#include "os/mapped_file.h"
#include "os/ordered_work.h"
#include "xref/memory_reserves.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <thread>
#include <utility>

namespace {

constexpr std::size_t headerLength = 35;
constexpr char compactHeader[] = "C XReference Data File Version 1.0 ";
constexpr char wideHeader[] = "C XReference Data File Version 2.0 ";
static_assert(sizeof(compactHeader) == headerLength + 1 && sizeof(wideHeader) == headerLength + 1);
constexpr std::uint8_t collectionSignature[4] = {0xEF, 0xEF, 0xAA, 0x55};
constexpr std::uint8_t fileSectionSignature[4] = {0xFE, 0xFE, 0x55, 0xAA};
constexpr std::uint8_t tokenSignature = 0xFE;
constexpr std::uint8_t valueListSignature = 0xEF;
constexpr std::uint64_t signatureOffset = 50;
constexpr std::uint64_t compactTableOffset = 56;
constexpr std::uint64_t wideTablesOffset = 70;
constexpr std::uint64_t compactLimit = 0xFFFF;
constexpr std::uint8_t definitionSignature[4] = {0xDE, 0xF5, 0x55, 0xAA};
constexpr std::uint64_t wideDefinitionOffsetAt = 37;
constexpr std::uint64_t refreshSpacing = 16 << 20;

// ---- Varints: 7 bits a byte, low group first, high bit set on every byte but the last. ----

std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Reads one varint through next(byte), which answers false when the bytes end; false on a varint cut
// short or beyond 64 bits.
template <class NextByte> bool readVarint(NextByte next, std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        std::uint8_t b;
        if (!next(b)) return false;
        if (shift == 63 && b > 1) return false;
        value |= std::uint64_t{b & 0x7Fu} << shift;
        if ((b & 0x80) == 0) return true;
    }
    return false;
}

// The bytes of one value list held in memory, read with no more checks than its end.
struct ValueBytes {
    const std::uint8_t* p;
    const std::uint8_t* end;
    bool varint(std::uint64_t& value) {
        // Most values take one byte.
        if (p != end && *p < 0x80) {
            value = *p++;
            return true;
        }
        return readVarint(
            [this](std::uint8_t& b) {
                if (p == end) return false;
                b = *p++;
                return true;
            },
            value);
    }
};

// Puts varints at `p` on; the caller provides room for ten bytes a value.
struct VarintWriter {
    char* p;
    void put(std::uint64_t v) {
        for (; v >= 0x80; v >>= 7)
            *p++ = static_cast<char>(v | 0x80);
        *p++ = static_cast<char>(v);
    }
};
constexpr std::size_t varintRoom = 10;

// Calls f(reference) for each reference in order, of a collection or of a plain run.
template <class F> void forEachReference(const ValueCollection<Reference>& references, F&& f) {
    references.forEach(f);
}
template <class F> void forEachReference(std::span<const Reference> references, F&& f) {
    for (Reference r : references)
        f(r);
}

// A reference in the same file as the one before: zigzag(line delta) << 1. In another file:
// zigzag(file delta) << 1 | 1, then the line itself. Both start from file 0, line 0.
// At most two varints a reference.
template <class References, class Emit> void encodeReferences(const References& references, Emit& emit) {
    std::int64_t file = 0;
    std::int64_t lineNumber = 0;
    forEachReference(references, [&](Reference r) {
        std::int64_t f = fileIndex(r);
        std::int64_t l = line(r);
        if (f == file) {
            emit.put(zigzag(l - lineNumber) << 1);
        } else {
            emit.put(zigzag(f - file) << 1 | 1);
            emit.put(static_cast<std::uint64_t>(l));
        }
        file = f;
        lineNumber = l;
    });
}

// Each line start as zigzag(value - previous value), from 0.
template <class Emit> void encodeLineStarts(const LineStartTable& table, Emit& emit) {
    std::int64_t previous = 0;
    table.forEachRun([&](std::span<const std::uint32_t> run) {
        for (std::uint32_t v : run) {
            emit.put(zigzag(static_cast<std::int64_t>(v) - previous));
            previous = v;
        }
    });
}

std::uint64_t nameSize(const char* name) {
    return std::strlen(name) + 1;
}

// ---- Writing ----

// `value` little-endian at `out` (sizeof(T) bytes); returns the byte after it.
template <class T> char* putLittle(char* out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        *out++ = static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i));
    return out;
}

// Writes through a buffer of its own (a database is millions of small pieces) and can go back to fill in
// a table whose values are known only once the records after it are written.
class Writer {
public:
    Writer(std::ostream& out, WriteFaults faults) : out(out), start(out.tellp()), faults(faults) {
        buffer.reserve(bufferSize);
    }

    void bytes(const void* data, std::size_t n) {
        if (!ok) return;
        if (faults.failAt > 0 && --faults.failAt == 0) {
            ok = false;
            return;
        }
        if (buffer.size() + n > bufferSize) flush();
        if (n >= bufferSize) {
            send(data, n);
        } else {
            buffer.append(static_cast<const char*>(data), n);
        }
        written += n;
    }
    template <class T> void little(T value) {
        char b[sizeof(T)];
        putLittle(b, value);
        bytes(b, sizeof b);
    }
    void name(const char* text) { bytes(text, std::strlen(text) + 1); }
    // Everything before the counts: header text, 00, 1A, 13 zero bytes, collection signature.
    void prologue(const char* header) {
        std::uint8_t zeros[13] = {};
        bytes(header, headerLength);
        little<std::uint8_t>(0x00);
        little<std::uint8_t>(0x1A);
        bytes(zeros, sizeof zeros);
        bytes(collectionSignature, 4);
    }
    // Bytes written so far: the offset of the next byte from the start of the database.
    std::uint64_t position() const { return written; }
    // Overwrites bytes written earlier at `offset`, then carries on at the end.
    void rewrite(std::uint64_t offset, const std::string& data) {
        flush();
        if (!ok) return;
        if (!out.seekp(start + static_cast<std::streamoff>(offset))) {
            ok = false;
            return;
        }
        send(data.data(), data.size());
        if (ok && !out.seekp(start + static_cast<std::streamoff>(written))) ok = false;
    }
    // Sends what is still buffered; the stream's state decides the outcome.
    void finish() { flush(); }

    bool ok = true;

private:
    static constexpr std::size_t bufferSize = 1 << 20;

    void flush() {
        if (ok && !buffer.empty()) send(buffer.data(), buffer.size());
        buffer.clear();
    }
    void send(const void* data, std::size_t n) {
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
        ok = ok && static_cast<bool>(out);
    }

    std::ostream& out;
    std::ostream::pos_type start;
    WriteFaults faults;
    std::string buffer;
    std::uint64_t written = 0;
};

// Appends `value` little-endian.
template <class T> void appendLittle(std::string& out, T value) {
    char b[sizeof(T)];
    putLittle(b, value);
    out.append(b, sizeof b);
}

// Little-endian 32- or 64-bit values as one block.
template <class T> std::string tableBytes(const std::vector<T>& values) {
    std::string block(values.size() * sizeof(T), '\0');
    char* out = block.data();
    for (T v : values)
        out = putLittle(out, v);
    return block;
}
template <class T> void writeTable(Writer& w, const std::vector<T>& values) {
    std::string block = tableBytes(values);
    w.bytes(block.data(), block.size());
}

// The definition marks of a run of identifiers, gathered beside their records while those are written,
// when their references are at hand anyway.
struct DefinitionMarks {
    std::vector<std::uint32_t> identifiers; // token indexes of those with a mark
    std::vector<std::uint32_t> counts;      // the number of marks of each
    std::vector<std::uint32_t> places;      // places in their reference lists

    // Notes identifier `index`, to whose marked places forEachDefinition(f) calls f in order.
    template <class ForEachDefinition> void note(std::uint32_t index, ForEachDefinition forEachDefinition) {
        const std::size_t before = places.size();
        forEachDefinition([&](std::uint32_t place) { places.push_back(place); });
        if (places.size() == before) return;
        identifiers.push_back(index);
        counts.push_back(static_cast<std::uint32_t>(places.size() - before));
    }
    void note(const TokenEntry& token, std::uint32_t index) {
        note(index, [&](auto f) { token.occurrences.forEachDefinition(f); });
    }
    void clear() {
        identifiers.clear();
        counts.clear();
        places.clear();
    }
};

// Writes the definition section after the records from the marks gathered in runs of names, in order;
// nothing when there is no mark.
void writeDefinitionSection(Writer& w, const std::vector<DefinitionMarks>& runs, bool wide) {
    std::uint64_t marked = 0; // K
    std::uint64_t marks = 0;  // D
    for (const DefinitionMarks& run : runs) {
        marked += run.identifiers.size();
        marks += run.places.size();
    }
    if (marks == 0) return;
    auto putWord = [&](std::string& out, std::uint64_t value) {
        if (wide)
            appendLittle(out, value);
        else
            appendLittle(out, static_cast<std::uint32_t>(value));
    };
    std::string bytes(reinterpret_cast<const char*>(definitionSignature), 4);
    putWord(bytes, marked);
    putWord(bytes, marks);
    w.bytes(bytes.data(), bytes.size());
    std::uint64_t first = 0;
    for (const DefinitionMarks& run : runs) {
        bytes.clear();
        for (std::size_t k = 0; k < run.identifiers.size(); ++k) {
            appendLittle(bytes, run.identifiers[k]);
            putWord(bytes, first);
            first += run.counts[k];
        }
        w.bytes(bytes.data(), bytes.size());
    }
    for (const DefinitionMarks& run : runs)
        writeTable(w, run.places);
}

std::uint64_t compactFileRecordSize(const SourceFileEntry& f) {
    return nameSize(f.name) + 4 + 4 + 3 + 4ull * f.lineStarts.getCount();
}
std::uint64_t compactTokenRecordSize(const TokenEntry& t) {
    return 1 + nameSize(t.name) + 3 + 4ull * t.occurrences.getCount();
}

// Both writers follow the records with the definition section when `withMarks`.
void writeCompact(const XrefDatabase& db, Writer& w, bool withMarks) {
    const SourceFileList& files = db.files;
    std::uint32_t n = db.identifierCount();
    std::uint32_t m = files.count();
    w.prologue(compactHeader);
    w.little(static_cast<std::uint16_t>(n));

    std::uint64_t position = compactTableOffset + 4ull * n + 4 + 2;
    for (std::uint32_t k = 0; k < m; ++k)
        position += compactFileRecordSize(*files.entry(k));
    std::vector<std::uint32_t> offsets(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        offsets[i] = static_cast<std::uint32_t>(position);
        position += compactTokenRecordSize(*db.entry(i));
    }
    writeTable(w, offsets);

    w.bytes(fileSectionSignature, 4);
    w.little(static_cast<std::uint16_t>(m));
    for (std::uint32_t k = 0; k < m; ++k) {
        const SourceFileEntry& f = *files.entry(k);
        w.name(f.name);
        w.little(static_cast<std::int32_t>(f.timeStamp));
        w.little(f.reserved);
        w.little(valueListSignature);
        w.little(static_cast<std::uint16_t>(f.lineStarts.getCount()));
        writeTable(w, f.lineStarts.toVector());
    }
    std::vector<std::uint32_t> values;
    std::vector<DefinitionMarks> marks(1);
    for (std::uint32_t i = 0; i < n; ++i) {
        const TokenEntry& t = *db.entry(i);
        w.little(tokenSignature);
        w.name(t.name);
        w.little(valueListSignature);
        w.little(static_cast<std::uint16_t>(t.occurrences.getCount()));
        values.clear();
        for (Reference r : t.occurrences.values())
            values.push_back(fileIndex(r) << 16 | line(r));
        writeTable(w, values);
        if (withMarks) marks[0].note(t, i);
    }
    writeDefinitionSection(w, marks, false);
}

// Appends a name and the 0x00 after it.
void appendName(std::string& out, const char* name) {
    out.append(name, std::strlen(name) + 1);
}

// Room that values are encoded into before their byte count is known: grown to fit, never shrunk, and
// never cleared, so that only the bytes written are touched (the room of a list is ten bytes a varint,
// its values take one or two).
class EncodeRoom {
public:
    char* reserve(std::size_t n) {
        if (n > size) {
            data = std::make_unique_for_overwrite<char[]>(n);
            size = n;
        }
        return data.get();
    }

private:
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

// A value list: signature, count, byte count, then the values, at most `varints` of them, that `encode`
// puts through `scratch`.
template <class Encode>
void appendValueList(std::string& out, EncodeRoom& scratch, std::uint64_t count, std::uint64_t varints,
                     Encode encode) {
    char* room = scratch.reserve(varints * varintRoom);
    VarintWriter values{room};
    encode(values);
    auto used = static_cast<std::size_t>(values.p - room);
    char head[1 + 2 * varintRoom];
    VarintWriter headWriter{head + 1};
    head[0] = static_cast<char>(valueListSignature);
    headWriter.put(count);
    headWriter.put(used);
    out.append(head, static_cast<std::size_t>(headWriter.p - head));
    out.append(room, used);
}

// A file record of the wide layout.
void appendWideFileRecord(const SourceFileEntry& f, std::string& out, EncodeRoom& scratch) {
    appendName(out, f.name);
    appendLittle(out, f.timeStamp);
    appendLittle(out, f.reserved);
    appendValueList(out, scratch, f.lineStarts.getCount(), f.lineStarts.getCount(),
                    [&](VarintWriter& values) { encodeLineStarts(f.lineStarts, values); });
}

// A token record of the wide layout: `name` with `count` references.
template <class References>
void appendWideTokenRecord(const char* name, const References& references, std::uint64_t count,
                           std::string& out, EncodeRoom& scratch) {
    out.push_back(static_cast<char>(tokenSignature));
    appendName(out, name);
    appendValueList(out, scratch, count, 2 * count,
                    [&](VarintWriter& values) { encodeReferences(references, values); });
}

// Record `r` of the wide layout: the file records first, then the token records.
void appendWideRecord(const XrefDatabase& db, std::uint64_t r, std::string& out, EncodeRoom& scratch) {
    std::uint64_t m = db.fileCount();
    if (r < m) {
        appendWideFileRecord(*db.files.entry(static_cast<std::uint32_t>(r)), out, scratch);
    } else {
        const TokenEntry& t = *db.entry(static_cast<std::uint32_t>(r - m));
        appendWideTokenRecord(t.name, t.occurrences, t.occurrences.getCount(), out, scratch);
    }
}

// Starts loading what encoding the token records a little after `r` will read: in name order, the entries,
// their names and their references lie all over memory.
void prefetchWideRecord(const XrefDatabase& db, std::uint64_t r) {
    constexpr std::uint64_t entryDistance = 16;
    constexpr std::uint64_t contentDistance = 8;
    std::uint64_t m = db.fileCount();
    auto end = m + db.identifierCount();
    if (r + entryDistance >= m && r + entryDistance < end)
        __builtin_prefetch(db.entry(static_cast<std::uint32_t>(r + entryDistance - m)));
    if (r + contentDistance >= m && r + contentDistance < end) {
        const TokenEntry* t = db.entry(static_cast<std::uint32_t>(r + contentDistance - m));
        __builtin_prefetch(t->name);
        __builtin_prefetch(t->occurrences.data());
    }
}

// Records of the wide layout encoded apart from the others, to be written in their order: the bytes
// encoded here, with runs of bytes that stay where they are (the stored records a rewrite copies) written
// in between.
struct WideChunk {
    // Bytes held elsewhere, written where `bytes` stood at `at` bytes.
    struct Borrowed {
        std::uint64_t at;
        const std::uint8_t* data;
        std::uint64_t size;
    };

    std::string bytes;
    EncodeRoom scratch;
    std::vector<std::uint64_t> starts; // of each record within the chunk
    std::vector<Borrowed> borrowed;
    std::uint64_t borrowedSize = 0;
    DefinitionMarks marks; // of the token records encoded or borrowed
    bool outOfMemory = false;

    void clear() {
        bytes.clear();
        starts.clear();
        borrowed.clear();
        borrowedSize = 0;
        marks.clear();
        outOfMemory = false;
    }
    // Notes that the next record begins here.
    void startRecord() { starts.push_back(bytes.size() + borrowedSize); }
    // Appends `size` bytes at `data`, which stay there until the chunk is written.
    void borrow(const std::uint8_t* data, std::uint64_t size) {
        if (!borrowed.empty() && borrowed.back().at == bytes.size() &&
            borrowed.back().data + borrowed.back().size == data)
            borrowed.back().size += size;
        else
            borrowed.push_back({bytes.size(), data, size});
        borrowedSize += size;
    }
    void writeTo(Writer& w) const {
        std::uint64_t from = 0;
        for (const Borrowed& b : borrowed) {
            w.bytes(bytes.data() + from, b.at - from);
            w.bytes(b.data, b.size);
            from = b.at;
        }
        w.bytes(bytes.data() + from, bytes.size() - from);
    }
};
constexpr std::uint64_t chunkRecords = 8192;

// Writes the wide layout of `m` file records and `n` token records, which `encode(c, chunk)` appends to
// chunk after chunk (c from 0 to chunks - 1, the records in their order, each start noted in
// `chunk.starts`, the definition marks of its token records in `chunk.marks`). Chunks are encoded on every
// core and written in order; the definition section follows the records. A Chunk is a WideChunk, with
// whatever else its encoder keeps from chunk to chunk.
template <class Chunk, class Encode>
void writeWideLayout(Writer& w, std::uint64_t m, std::uint64_t n, std::uint64_t chunks, Encode encode) {
    w.prologue(wideHeader);
    w.little(n);
    w.little(m);

    // The offset tables (files, then tokens, back to back) come before the records they point to: they
    // are written as zeros first and filled in once every record has been written.
    std::vector<std::uint64_t> offsets;
    offsets.reserve(m + n);
    std::uint64_t tablesAt = w.position();
    const std::string zeros(1 << 16, '\0');
    for (std::uint64_t left = 8 * (m + n); left > 0;) {
        std::uint64_t k = std::min<std::uint64_t>(left, zeros.size());
        w.bytes(zeros.data(), k);
        left -= k;
    }
    w.bytes(fileSectionSignature, 4);

    std::vector<DefinitionMarks> marks(chunks);
    unsigned encoders = std::max(1u, std::thread::hardware_concurrency());
    forEachMadeInOrder<Chunk>(
        chunks, encoders, 4 * std::size_t{encoders},
        [&](std::size_t c, Chunk& chunk) {
            chunk.clear();
            try {
                encode(c, chunk);
            } catch (const std::bad_alloc&) {
                chunk.outOfMemory = true;
            }
        },
        [&](std::size_t c, Chunk& chunk) {
            if (chunk.outOfMemory) throw std::bad_alloc();
            std::uint64_t base = w.position();
            for (std::uint64_t start : chunk.starts)
                offsets.push_back(base + start);
            chunk.writeTo(w);
            // Kept to the end, where the section follows the records; the slot's own vectors are reused.
            marks[c] = chunk.marks;
        });
    w.rewrite(tablesAt, tableBytes(offsets));
    const std::uint64_t sectionAt = w.position();
    writeDefinitionSection(w, marks, true);
    if (w.position() > sectionAt) {
        std::string at;
        appendLittle(at, sectionAt);
        w.rewrite(wideDefinitionOffsetAt, at);
    }
}

void writeWide(const XrefDatabase& db, Writer& w, bool withMarks) {
    std::uint64_t n = db.identifiers().size(); // merges waiting names: the encoders only read
    std::uint64_t m = db.fileCount();
    writeWideLayout<WideChunk>(
        w, m, n, (m + n + chunkRecords - 1) / chunkRecords, [&](std::size_t c, WideChunk& chunk) {
            for (std::uint64_t r = c * chunkRecords; r < std::min(m + n, (c + 1) * chunkRecords); ++r) {
                prefetchWideRecord(db, r);
                chunk.startRecord();
                appendWideRecord(db, r, chunk.bytes, chunk.scratch);
                if (withMarks && r >= m) {
                    auto index = static_cast<std::uint32_t>(r - m);
                    chunk.marks.note(*db.entry(index), index);
                }
            }
        });
}

// ---- Reading ----

// Bytes from memory or from a stream, with bounds on every read: nothing is read or skipped past the
// end, and `left()` lets callers check a count against the bytes that could hold it. The first failed
// check is kept (fail), so a reader stops at once and its caller learns which check it was.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // A second reader over the same bytes with refills of `bufferSize`, for another thread; null when the
    // bytes cannot be shared.
    virtual std::unique_ptr<ByteSource> another(std::size_t /*bufferSize*/) const { return nullptr; }

    // Keeps the first failure; always false, for `return in.fail(...)`.
    bool fail(LoadFault fault) {
        if (!failure) failure = loadFailure(fault);
        return false;
    }
    std::optional<LoadFailure> failure;

    std::uint64_t position() const { return base + static_cast<std::uint64_t>(cur - begin); }
    std::uint64_t left() const { return total - position(); }

    bool seek(std::uint64_t to) {
        if (to > total) return false;
        if (to >= base && to <= base + static_cast<std::uint64_t>(end - begin)) {
            cur = begin + (to - base);
            return true;
        }
        return fill(to);
    }
    bool skip(std::uint64_t n) { return n <= left() && seek(position() + n); }
    bool read(void* destination, std::uint64_t n) {
        if (n > left()) return false;
        auto* out = static_cast<std::uint8_t*>(destination);
        while (n > 0) {
            if (!available()) return false;
            std::size_t k =
                static_cast<std::size_t>(std::min<std::uint64_t>(n, static_cast<std::uint64_t>(end - cur)));
            std::memcpy(out, cur, k);
            cur += k;
            out += k;
            n -= k;
        }
        return true;
    }
    bool readByte(std::uint8_t& b) {
        if (!available()) return false;
        b = *cur++;
        return true;
    }
    template <class T> bool little(T& value) {
        std::uint8_t b[sizeof(T)];
        if (!read(b, sizeof b)) return false;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= std::uint64_t{b[i]} << (8 * i);
        value = static_cast<T>(v);
        return true;
    }
    bool varint(std::uint64_t& value) {
        // Most values of a database take one byte.
        if (cur != end && *cur < 0x80) {
            value = *cur++;
            return true;
        }
        return readVarint([this](std::uint8_t& b) { return readByte(b); }, value);
    }
    // A name of any length up to its 0x00; false when the data ends first.
    bool name(std::string& out) {
        out.clear();
        for (;;) {
            if (!available()) return false;
            const void* nul = std::memchr(cur, 0, static_cast<std::size_t>(end - cur));
            if (nul != nullptr) {
                out.append(reinterpret_cast<const char*>(cur), static_cast<const char*>(nul));
                cur = static_cast<const std::uint8_t*>(nul) + 1;
                return true;
            }
            out.append(reinterpret_cast<const char*>(cur), reinterpret_cast<const char*>(end));
            cur = end;
        }
    }

protected:
    // Makes the bytes from `at` on available; false when none can be had.
    virtual bool fill(std::uint64_t at) = 0;
    // What a fill does once it has read `got` bytes from `at` on into `buffer`: false when it read none.
    bool filled(std::uint64_t at, const std::uint8_t* buffer, std::int64_t got) {
        if (got <= 0) return false;
        base = at;
        begin = cur = buffer;
        end = begin + got;
        return true;
    }

    const std::uint8_t* begin = nullptr;
    const std::uint8_t* cur = nullptr;
    const std::uint8_t* end = nullptr;
    std::uint64_t base = 0;
    std::uint64_t total = 0;

private:
    bool available() { return cur != end || (left() > 0 && fill(position())); }
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) {
        begin = cur = bytes.data();
        end = begin + bytes.size();
        total = bytes.size();
    }
    // A name where it lies, up to its 0x00; false when the bytes end first.
    bool nameInPlace(std::string_view& out) {
        const void* nul = std::memchr(cur, 0, static_cast<std::size_t>(end - cur));
        if (nul == nullptr) return false;
        out = {reinterpret_cast<const char*>(cur), static_cast<const char*>(nul)};
        cur = static_cast<const std::uint8_t*>(nul) + 1;
        return true;
    }
    std::unique_ptr<ByteSource> another(std::size_t) const override {
        return std::make_unique<MemorySource>(std::span(begin, static_cast<std::size_t>(total)));
    }

    // A name up to its 0x00 as a view of the bytes, which hold the 0x00 right after it.
    bool nameView(std::string_view& out) {
        const void* nul = std::memchr(cur, 0, static_cast<std::size_t>(end - cur));
        if (nul == nullptr) return false;
        out = std::string_view(reinterpret_cast<const char*>(cur),
                               static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - cur));
        cur = static_cast<const std::uint8_t*>(nul) + 1;
        return true;
    }

protected:
    bool fill(std::uint64_t) override { return false; }
};

class StreamSource : public ByteSource {
public:
    StreamSource(std::istream& in, std::size_t bufferSize) : in(in) {
        in.seekg(0, std::ios::end);
        std::streamoff size = in.tellg();
        total = size > 0 ? static_cast<std::uint64_t>(size) : 0;
        // A small database needs no more room than it has bytes.
        buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(bufferSize, total)));
        begin = cur = end = buffer.data();
    }

protected:
    bool fill(std::uint64_t at) override {
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        auto wanted = static_cast<std::streamsize>(std::min<std::uint64_t>(buffer.size(), total - at));
        in.read(reinterpret_cast<char*>(buffer.data()), wanted);
        return filled(at, buffer.data(), in.gcount());
    }

private:
    std::istream& in;
    std::vector<std::uint8_t> buffer;
};

// A regular file read through its descriptor, no further than the size it had when opened.
class DescriptorSource : public ByteSource {
public:
    DescriptorSource(int fd, std::uint64_t size, std::size_t bufferSize) : fd(fd), buffer(bufferSize) {
        total = size;
        begin = cur = end = buffer.data();
    }
    // Reads go through pread, so several readers share the descriptor.
    std::unique_ptr<ByteSource> another(std::size_t bufferSize) const override {
        return std::make_unique<DescriptorSource>(fd, total, bufferSize);
    }

protected:
    bool fill(std::uint64_t at) override {
        auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), total - at));
        ssize_t got;
        do
            got = ::pread(fd, buffer.data(), wanted, static_cast<off_t>(at));
        while (got < 0 && errno == EINTR);
        return filled(at, buffer.data(), got);
    }

private:
    int fd;
    std::vector<std::uint8_t> buffer;
};

// What the two layouts differ in, read from the fixed part at the start of the file.
struct Layout {
    bool wide = false;
    std::uint64_t tokenCount = 0;
    std::uint64_t fileCount = 0;     // wide only: the compact count stands in the file section
    std::uint64_t definitionsAt = 0; // wide only: offset of the definition section, 0 for none
};

// Header, signature and counts; leaves the source at the first byte after the offset table(s).
bool readLayout(ByteSource& in, Layout& layout) {
    char header[headerLength];
    if (!in.read(header, headerLength)) return in.fail(LoadFault::header);
    if (std::memcmp(header, wideHeader, headerLength) == 0)
        layout.wide = true;
    else if (std::memcmp(header, compactHeader, headerLength) != 0)
        return in.fail(LoadFault::header);
    // Bytes 37 to 49 of a compact file are undefined: only the wide layout says something there.
    if (layout.wide && (!in.seek(wideDefinitionOffsetAt) || !in.little(layout.definitionsAt)))
        return in.fail(LoadFault::collectionSignature);
    std::uint8_t signature[4];
    if (!in.seek(signatureOffset) || !in.read(signature, 4) ||
        std::memcmp(signature, collectionSignature, 4) != 0)
        return in.fail(LoadFault::collectionSignature);
    if (!layout.wide) {
        std::uint16_t n;
        if (!in.little(n) || !in.skip(4ull * n)) return in.fail(LoadFault::collectionSignature);
        layout.tokenCount = n;
        return true;
    }
    if (!in.little(layout.tokenCount) || !in.little(layout.fileCount))
        return in.fail(LoadFault::collectionSignature);
    std::uint64_t tables = in.left() / 8;
    if (layout.tokenCount > tables || layout.fileCount > tables - layout.tokenCount ||
        !in.skip(8 * (layout.tokenCount + layout.fileCount)))
        return in.fail(LoadFault::collectionSignature);
    return true;
}

// Reads a value list's head: EF and the count (and, wide, the byte length, checked against what is left).
bool readValueListHead(ByteSource& in, bool wide, std::uint64_t& count, std::uint64_t& bytes) {
    std::uint8_t signature;
    if (!in.readByte(signature) || signature != valueListSignature) return false;
    if (!wide) {
        std::uint16_t c;
        if (!in.little(c)) return false;
        count = c;
        bytes = 4ull * c;
        return bytes <= in.left();
    }
    return in.varint(count) && in.varint(bytes) && bytes <= in.left() && count <= bytes;
}

// Read in place: each value's four bytes are where the value goes.
bool readCompactValues(ByteSource& in, std::uint64_t count, std::vector<std::uint32_t>& values) {
    values.resize(static_cast<std::size_t>(count));
    if (!in.read(values.data(), count * 4)) return false;
    if constexpr (std::endian::native == std::endian::big)
        for (std::uint32_t& v : values)
            v = __builtin_bswap32(v);
    return true;
}

bool fitsUnsigned32(std::int64_t v) {
    return v >= 0 && v <= static_cast<std::int64_t>(UINT32_MAX);
}

// The `count` line starts of a wide value list through `in` (a ByteSource or ValueBytes), each handed to
// visit(offset); false when one is damaged (a varint cut short, an offset beyond 32 bits).
template <class Bytes, class Visit> bool decodeWideLineStarts(Bytes& in, std::uint64_t count, Visit visit) {
    std::int64_t previous = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t code;
        if (!in.varint(code)) return false;
        // The previous offset fits 32 bits, so a step beyond 32 bits cannot lead to one that does; it is
        // refused before the sum could overflow.
        std::int64_t step = unzigzag(code);
        if (step > std::int64_t{UINT32_MAX} || step < -std::int64_t{UINT32_MAX}) return false;
        previous += step;
        if (!fitsUnsigned32(previous)) return false;
        visit(static_cast<std::uint32_t>(previous));
    }
    return true;
}

bool readLineStarts(ByteSource& in, bool wide, std::vector<std::uint32_t>& values) {
    std::uint64_t count, bytes;
    if (!readValueListHead(in, wide, count, bytes)) return false;
    if (!wide) return readCompactValues(in, count, values);
    values.resize(static_cast<std::size_t>(count));
    std::uint64_t stop = in.position() + bytes;
    std::size_t j = 0;
    return decodeWideLineStarts(in, count, [&](std::uint32_t v) { values[j++] = v; }) && in.position() == stop;
}

// The `count` references of a wide value list through `in` (a ByteSource or ValueBytes), each handed to
// visit(reference); false when one is damaged (a varint cut short, a file or line beyond 32 bits, a file
// index not below fileCount).
template <class Bytes, class Visit>
bool decodeWideReferences(Bytes& in, std::uint64_t count, std::uint64_t fileCount, Visit visit) {
    std::int64_t file = 0;
    std::int64_t lineNumber = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t code;
        if (!in.varint(code)) return false;
        if ((code & 1) == 0) {
            lineNumber += unzigzag(code >> 1);
        } else {
            std::uint64_t newLine;
            file += unzigzag(code >> 1);
            if (!in.varint(newLine) || newLine > UINT32_MAX) return false;
            lineNumber = static_cast<std::int64_t>(newLine);
        }
        if (!fitsUnsigned32(file) || !fitsUnsigned32(lineNumber) ||
            static_cast<std::uint64_t>(file) >= std::min<std::uint64_t>(fileCount, fileIndexLimit))
            return false;
        visit(makeReference(static_cast<std::uint32_t>(file), static_cast<std::uint32_t>(lineNumber)));
    }
    return true;
}

// References whose file indexes all lie below `fileCount`.
bool readReferences(ByteSource& in, bool wide, std::uint64_t fileCount, std::vector<Reference>& references,
                    std::vector<std::uint32_t>& scratch) {
    std::uint64_t count, bytes;
    if (!readValueListHead(in, wide, count, bytes)) return false;
    references.resize(static_cast<std::size_t>(count));
    if (!wide) {
        if (!readCompactValues(in, count, scratch)) return false;
        for (std::size_t j = 0; j < scratch.size(); ++j) {
            if ((scratch[j] >> 16) >= fileCount) return false;
            references[j] = makeReference(scratch[j] >> 16, scratch[j] & 0xFFFF);
        }
        return true;
    }
    std::uint64_t stop = in.position() + bytes;
    std::size_t j = 0;
    return decodeWideReferences(in, count, fileCount, [&](Reference r) { references[j++] = r; }) &&
           in.position() == stop;
}

// Where the parts of a definition section lie; read by readDefinitionHead.
struct DefinitionHead {
    bool wide = false;
    std::uint64_t identifiers = 0; // K
    std::uint64_t marks = 0;       // D
    std::uint64_t table = 0;       // offset of the K entries
    std::uint64_t places = 0;      // offset of the D marks

    std::uint64_t entrySize() const { return wide ? 12 : 8; }
};

// Reads the definition section's signature; false when the bytes are not it.
bool readDefinitionSignature(ByteSource& in) {
    std::uint8_t signature[4];
    return in.read(signature, 4) && std::memcmp(signature, definitionSignature, 4) == 0;
}

// Moves past the signature of the definition section, which a compact file has after its last record and
// a wide one where its header says; `found` false when the file has none (an older build or another
// program wrote it). Other bytes after a compact file's records are left alone, as the classic reader
// leaves them (a file copied in blocks may end padded). False after a damage.
bool enterDefinitionSection(ByteSource& in, const Layout& layout, bool& found) {
    if (!layout.wide) {
        const std::uint64_t start = in.position();
        found = in.left() >= 4 && readDefinitionSignature(in);
        return found || in.seek(start);
    }
    found = layout.definitionsAt != 0;
    if (found && (!in.seek(layout.definitionsAt) || !readDefinitionSignature(in)))
        return in.fail(LoadFault::definitions);
    return true;
}

// The counts after the signature, checked against the bytes left and the `tokenCount` identifiers.
bool readDefinitionHead(ByteSource& in, bool wide, std::uint64_t tokenCount, DefinitionHead& head) {
    head.wide = wide;
    bool read;
    if (wide) {
        read = in.little(head.identifiers) && in.little(head.marks);
    } else {
        std::uint32_t k = 0, d = 0;
        read = in.little(k) && in.little(d);
        head.identifiers = k;
        head.marks = d;
    }
    // Every identifier listed has at least one mark.
    if (!read || head.identifiers > tokenCount || head.identifiers > head.marks ||
        head.marks > in.left() / 4 || head.identifiers > (in.left() - 4 * head.marks) / head.entrySize())
        return false;
    head.table = in.position();
    head.places = head.table + head.identifiers * head.entrySize();
    return true;
}

// Entry k of the table: a token index and the index of its first mark.
bool readDefinitionEntry(ByteSource& in, const DefinitionHead& head, std::uint64_t k, std::uint32_t& token,
                         std::uint64_t& first) {
    if (!in.seek(head.table + k * head.entrySize()) || !in.little(token)) return false;
    if (head.wide) return in.little(first);
    std::uint32_t narrow;
    if (!in.little(narrow)) return false;
    first = narrow;
    return true;
}

// The marks of one identifier, `count` of them from mark `first` on: places strictly ascending and below
// `references`.
bool readDefinitionPlaces(ByteSource& in, const DefinitionHead& head, std::uint64_t first,
                          std::uint64_t count, std::uint32_t references, std::vector<std::uint32_t>& places) {
    if (first > head.marks || count > head.marks - first || !in.seek(head.places + 4 * first) ||
        !readCompactValues(in, count, places))
        return false;
    for (std::size_t j = 0; j < places.size(); ++j)
        if (places[j] >= references || (j > 0 && places[j] <= places[j - 1])) return false;
    return true;
}

// The definition table of the section whose head is `head`: each entry's identifier and the index of its
// first mark, with one more first (D) after the last. Checked whole, so that a search may halve it:
// identifiers ascending and below the head's count, firsts ascending from 0 and below D.
bool readDefinitionTable(ByteSource& in, const DefinitionHead& head, std::uint64_t tokenCount,
                         std::vector<std::uint32_t>& tokens, std::vector<std::uint64_t>& firsts) {
    tokens.resize(static_cast<std::size_t>(head.identifiers));
    firsts.assign(tokens.size() + 1, head.marks);
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (!readDefinitionEntry(in, head, k, tokens[k], firsts[k]) || tokens[k] >= tokenCount ||
            firsts[k] >= head.marks || (k > 0 && (tokens[k] <= tokens[k - 1] || firsts[k] <= firsts[k - 1])))
            return false;
    }
    return tokens.empty() || firsts[0] == 0;
}

// Marks the definitions of the identifiers loaded (there may be fewer than the file holds, after a damaged
// record) from the section at `in`'s position, its signature read. An identifier whose marks are damaged
// stays unmarked and the others are marked all the same, as reading in place (in any order) does; false
// then.
bool readDefinitions(XrefDatabase& db, ByteSource& in, bool wide, std::uint64_t tokenCount) {
    DefinitionHead head;
    std::vector<std::uint32_t> tokens;
    std::vector<std::uint64_t> firsts;
    if (!readDefinitionHead(in, wide, tokenCount, head) ||
        !readDefinitionTable(in, head, tokenCount, tokens, firsts))
        return false;
    // The table first, then the marks: each is read front to back.
    std::vector<std::uint32_t> places;
    bool intact = true;
    for (std::size_t k = 0; k < tokens.size() && tokens[k] < db.identifierCount(); ++k) {
        ValueCollection<Reference>& references = db.entry(tokens[k])->occurrences;
        if (!readDefinitionPlaces(in, head, firsts[k], firsts[k + 1] - firsts[k], references.getCount(),
                                  places)) {
            intact = false;
            continue;
        }
        for (std::uint32_t place : places)
            references.markDefinition(place);
    }
    return intact;
}

// Smallest possible records, to bound what a count may make the reader reserve.
constexpr std::uint64_t smallestFileRecord = 1 + 4 + 4 + 3;
constexpr std::uint64_t smallestTokenRecord = 1 + 1 + 3;

std::size_t reservation(std::uint64_t count, std::uint64_t left, std::uint64_t smallestRecord) {
    return static_cast<std::size_t>(std::min<std::uint64_t>({count, left / smallestRecord, INT32_MAX}));
}

// Tells the observer the percentage of `total` that `done` stands for, at steps of at least ten points.
class PercentSteps {
public:
    explicit PercentSteps(LoadObserver* observer) : observer(observer) {}
    void at(std::uint64_t done, std::uint64_t total) {
        auto percent = static_cast<std::int64_t>(done * 100 / total);
        if (percent - 9 <= last) return;
        if (observer) observer->percentRead(static_cast<int>(percent));
        last = percent;
    }

private:
    LoadObserver* observer;
    std::int64_t last = -11;
};

// The observer is asked whether to go on once per this many records: often enough to stop within a
// fraction of a second, seldom enough to cost nothing.
constexpr std::uint64_t stopCheckSpacing = 64;

bool keepLoading(const LoadOptions& options, std::uint64_t record) {
    return !options.observer || record % stopCheckSpacing != 0 || options.observer->keepLoading();
}

// The file section's signature and its count of file records (the wide layout counts them in its head).
bool readFileSectionHead(ByteSource& in, const Layout& layout, std::uint64_t& m) {
    std::uint8_t signature[4];
    if (!in.read(signature, 4) || std::memcmp(signature, fileSectionSignature, 4) != 0)
        return in.fail(LoadFault::fileSection);
    m = layout.fileCount;
    if (!layout.wide) {
        std::uint16_t count;
        if (!in.little(count)) return in.fail(LoadFault::fileSection);
        m = count;
    }
    return true;
}

// A file record up to its line starts: name, stamp and reserved field.
bool readFileRecordHead(ByteSource& in, bool wide, std::string& name, std::int64_t& stamp,
                        std::uint32_t& reserved) {
    bool read = in.name(name);
    if (read && wide) {
        read = in.little(stamp);
    } else if (read) {
        std::int32_t narrow = 0;
        read = in.little(narrow);
        stamp = narrow;
    }
    if (!read || !in.little(reserved)) return in.fail(LoadFault::fileSection);
    return true;
}

// The file section: its signature, the count (compact) and the file records, each told to the observer
// when its source is newer. `progress`, when given, hears the share of file records read. With `deferTo`,
// line starts are checked but left where they are: each table takes them from there when first read.
bool readFileSection(XrefDatabase& db, ByteSource& in, const Layout& layout, const LoadOptions& options,
                     PercentSteps* progress, StoredLineStarts* deferTo) {
    std::uint64_t m = 0;
    if (!readFileSectionHead(in, layout, m)) return false;
    db.files.reserve(reservation(m, in.left(), smallestFileRecord));
    std::string name;
    std::vector<std::uint32_t> lineStarts;
    for (std::uint64_t k = 0; k < m; ++k) {
        if (progress) progress->at(k, m);
        if (!keepLoading(options, k)) return in.fail(LoadFault::stopped);
        std::int64_t stamp = 0;
        std::uint32_t reserved = 0;
        if (!readFileRecordHead(in, layout.wide, name, stamp, reserved)) return false;
        SourceFileEntry* file = db.addFile(name, stamp);
        file->reserved = reserved;
        std::uint64_t place = in.position();
        if (!readLineStarts(in, layout.wide, lineStarts)) return in.fail(LoadFault::lineStarts);
        if (deferTo)
            file->lineStarts.defer(*deferTo, place, static_cast<std::uint32_t>(lineStarts.size()));
        else
            file->lineStarts.assign(lineStarts);
        if (options.observer && file->isNewerOnDisk()) options.observer->newerSourceFile(*file);
    }
    return true;
}

// A token record: its signature, a name that sorts after `previous` (when there is one: names come in
// strictly ascending order, which searches and inserts rely on), and references to `fileCount` files.
bool readTokenRecord(ByteSource& in, bool wide, std::uint64_t fileCount, std::optional<std::string_view> previous,
                     std::string& name, std::vector<Reference>& references, std::vector<std::uint32_t>& scratch) {
    std::uint8_t mark;
    if (!in.readByte(mark) || mark != tokenSignature || !in.name(name)) return in.fail(LoadFault::tokenRecord);
    if (previous && *previous >= name) return in.fail(LoadFault::nameOrder);
    if (!readReferences(in, wide, fileCount, references, scratch)) return in.fail(LoadFault::references);
    return true;
}

TokenEntry* loadedEntry(StringPool& pool, const std::string& name, std::span<const Reference> references) {
    TokenEntry* entry = TokenEntry::createForLoad(pool);
    entry->name = pool.copyString(name);
    entry->occurrences.assign(references);
    return entry;
}

bool loadFrom(XrefDatabase& db, ByteSource& in, const LoadOptions& options) {
    // Known only once the file's marks are read.
    db.definitionsKnown = false;
    Layout layout;
    if (!readLayout(in, layout) || !readFileSection(db, in, layout, options, nullptr, nullptr)) return false;
    std::uint64_t m = db.fileCount();

    std::uint64_t n = layout.tokenCount;
    db.reserveIdentifiers(reservation(n, in.left(), smallestTokenRecord));
    std::vector<Reference> references;
    std::vector<std::uint32_t> scratch;
    std::string name;
    std::string previous;
    PercentSteps progress(options.observer);
    std::uint64_t refreshedAt = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        // Every 50 records, but no more often than every 16 MiB read: the free-memory figure walks the
        // malloc heap, and refreshing it 30,000 times would dominate a kernel-sized load.
        if (options.memory) {
            if (i % 50 == 0 && (i == 0 || in.position() - refreshedAt >= refreshSpacing)) {
                options.memory->refresh();
                refreshedAt = in.position();
            }
            if (options.memory->figure() < loadReserve) return in.fail(LoadFault::memoryReserve);
        }
        progress.at(i, n);
        if (!keepLoading(options, i)) return in.fail(LoadFault::stopped);
        if (!readTokenRecord(in, layout.wide, m, i > 0 ? std::optional<std::string_view>(previous) : std::nullopt,
                             name, references, scratch))
            break;
        db.appendLoaded(loadedEntry(db.pool(), name, references));
        previous.swap(name);
    }
    // A damaged record keeps the identifiers before it. The wide layout's section is still reached by its
    // offset and marks them, as reading the file in place does; the compact one's lies past the damage.
    const bool recordsRead = !in.failure;
    if (!recordsRead && (!layout.wide || in.failure->fault == LoadFault::memoryReserve)) return false;
    bool marked;
    if (!enterDefinitionSection(in, layout, marked)) return false;
    if (!marked) return recordsRead;
    if (!readDefinitions(db, in, layout.wide, layout.tokenCount)) return in.fail(LoadFault::definitions);
    db.definitionsKnown = true;
    return recordsRead;
}

// The token records and line starts of a wide database file, read where the file is mapped, each when it
// is wanted. Every record passes the checks of a whole load; reading one also checks that it starts where
// the one before ends, so that what is read here is what a load would have read. (Line starts were
// checked when the file records were read: they fail here only if the file changed since.)
class MappedRecords : public StoredIdentifiers, public StoredLineStarts {
public:
    MappedRecords(os::MappedFile mapped, const Layout& layout, std::string path)
        : file(std::move(mapped)), bytes(file.bytes()), table(wideTablesOffset + 8 * layout.fileCount),
          fileCount(layout.fileCount), tokenCount(static_cast<std::uint32_t>(layout.tokenCount)),
          definitionsAt(layout.definitionsAt), path(std::move(path)) {}

    // Checks the head and the table of the definition section, whose marks each record takes when it is
    // read. A damaged one leaves the definitions unknown, with the failure to be told once, as a whole load
    // keeps every identifier and tells it. Whether the marks are known: definitionsKnown().
    void openDefinitions() {
        MemorySource in(bytes);
        bool found = false;
        std::vector<std::uint32_t> tokens;
        std::vector<std::uint64_t> firsts;
        known = enterDefinitionSection(in, Layout{true, tokenCount, fileCount, definitionsAt}, found) &&
                found && readDefinitionHead(in, true, tokenCount, definitions) &&
                readDefinitionTable(in, definitions, tokenCount, tokens, firsts);
        if (definitionsAt != 0 && !known) failure = loadFailure(LoadFault::definitions, path);
        if (known) file.release(definitions.table, definitions.places);
        definitionPlacesKept.from = definitions.places;
    }
    bool definitionsKnown() const { return known; }

    // The token records start at `start`, right after the file records; until this is called there are no
    // identifiers.
    void identifiersFrom(std::uint64_t start) {
        recordsStart = start;
        identifiers = tokenCount;
        recordsKept.from = start;
        // The file records are read again only for the line starts of a file shown.
        file.release(0, start);
    }

    std::uint32_t count() const override { return identifiers; }

    TokenEntry* read(std::uint32_t index, StringPool& pool) override {
        if (!decode(index)) return nullptr;
        findMarks(index);
        // Read in order (all of them, before a save or a scan), every page of the file would stay: the
        // pages behind the reading go back as it advances (here and for the line starts).
        tableKept.advance(file, table + 8ull * index);
        recordsKept.advance(file, recordStartRead);
        TokenEntry* entry = loadedEntry(pool, name, references);
        for (std::uint32_t place : places)
            entry->occurrences.markDefinition(place);
        return entry;
    }

    std::optional<std::string_view> nameAt(std::uint32_t index) override {
        MemorySource in(bytes);
        std::uint64_t start;
        std::string_view found;
        if (!recordStart(index, start) || !in.seek(start) || !recordName(in, index, found)) return std::nullopt;
        return found;
    }

    std::optional<LoadFailure> takeFailure() override { return std::exchange(failure, std::nullopt); }

    void fill(std::uint64_t place, LineStartTable& table) override {
        MemorySource in(bytes);
        if (in.seek(place) && readLineStarts(in, true, lineStarts))
            table.assign(lineStarts);
        else if (!failure)
            failure = loadFailure(LoadFault::lineStarts, path);
        fileRecordsKept.advance(file, place);
    }

private:
    // The definition marks of the record just decoded, identifier `index`, into `places`. Damaged marks
    // leave it unmarked, with the failure to be told once, as a whole load does.
    void findMarks(std::uint32_t index) {
        places.clear();
        if (!known) return;
        MemorySource in(bytes);
        std::uint64_t k;
        std::uint32_t token = 0;
        std::uint64_t first = 0, next = definitions.marks;
        // The table was checked when the file was opened: it reads back unless the file changed since.
        if (!entryNotBelow(in, index, k) ||
            (k < definitions.identifiers && !readDefinitionEntry(in, definitions, k, token, first)))
            return marksDamaged();
        cursor = k;
        if (k == definitions.identifiers || token != index) return;
        if ((k + 1 < definitions.identifiers && !readDefinitionEntry(in, definitions, k + 1, token, next)) ||
            !readDefinitionPlaces(in, definitions, first, next - first,
                                  static_cast<std::uint32_t>(references.size()), places))
            return marksDamaged();
        cursor = k + 1;
        definitionPlacesKept.advance(file, definitions.places + 4 * first);
    }
    void marksDamaged() {
        places.clear();
        if (!failure) failure = loadFailure(LoadFault::definitions, path);
    }

    // The first entry of the definition table whose identifier is not below `index` (the table's end when
    // none is); false after a damage. Records are mostly read in order: the entry after the last one found
    // is tried before a binary search.
    bool entryNotBelow(MemorySource& in, std::uint32_t index, std::uint64_t& k) {
        std::uint32_t token;
        std::uint64_t first;
        // Whether entry `at` lies below `index`; the table's end does not.
        auto below = [&](std::uint64_t at, bool& result) {
            result = false;
            if (at == definitions.identifiers) return true;
            if (!readDefinitionEntry(in, definitions, at, token, first)) return false;
            result = token < index;
            return true;
        };
        bool atCursor, beforeCursor = true;
        if (!below(cursor, atCursor) || (cursor > 0 && !below(cursor - 1, beforeCursor))) return false;
        if (!atCursor && beforeCursor) {
            k = cursor;
            return true;
        }
        std::uint64_t low = 0, high = definitions.identifiers;
        while (low < high) {
            std::uint64_t middle = low + (high - low) / 2;
            bool isBelow;
            if (!below(middle, isBelow)) return false;
            if (isBelow)
                low = middle + 1;
            else
                high = middle;
        }
        k = low;
        return true;
    }

    // Reads record `index` into `name` and `references`.
    bool decode(std::uint32_t index) {
        MemorySource in(bytes);
        std::uint64_t start;
        if (!recordStart(index, start)) return false;
        std::optional<std::string_view> before;
        if (index == 0) {
            if (start != recordsStart) return damaged(index, LoadFault::collectionSignature);
        } else {
            std::uint64_t previous, count, length;
            std::string_view previousName;
            if (!recordStart(index - 1, previous) || !in.seek(previous) ||
                !recordName(in, index - 1, previousName))
                return false;
            before = previousName;
            if (!readValueListHead(in, true, count, length) || !in.skip(length))
                return damaged(index - 1, LoadFault::references);
            if (in.position() != start) return damaged(index, LoadFault::collectionSignature);
        }
        in.seek(start);
        recordStartRead = start;
        return readTokenRecord(in, true, fileCount, before, name, references, scratch) ||
               damaged(index, in.failure->fault);
    }
    // Damage in record `index`: the identifiers end before it, and its failure waits to be taken. False.
    bool damaged(std::uint32_t index, LoadFault fault) {
        identifiers = std::min(identifiers, index);
        if (!failure) failure = loadFailure(fault, path);
        return false;
    }
    // Where record `index` starts, as the token table says: among the records, or damage.
    bool recordStart(std::uint32_t index, std::uint64_t& start) {
        MemorySource in(bytes);
        return (in.seek(table + 8ull * index) && in.little(start) && start >= recordsStart && start < bytes.size()) ||
               damaged(index, LoadFault::collectionSignature);
    }
    // The signature and name of record `index`, from `in` on.
    bool recordName(MemorySource& in, std::uint32_t index, std::string_view& found) {
        std::uint8_t mark;
        return (in.readByte(mark) && mark == tokenSignature && in.nameInPlace(found)) ||
               damaged(index, LoadFault::tokenRecord);
    }

    os::MappedFile file;
    std::span<const std::uint8_t> bytes;
    std::uint64_t table;
    std::uint64_t fileCount;
    std::uint32_t tokenCount;
    std::uint64_t definitionsAt;
    bool known = false;
    DefinitionHead definitions;
    std::uint64_t cursor = 0; // the entry of the definition table after the last one found
    std::uint64_t recordsStart = 0;
    std::uint32_t identifiers = 0;
    std::string path;
    std::optional<LoadFailure> failure;
    // The pages from `from` on are kept; those before go back once the reading is a step past them.
    struct KeptPages {
        std::uint64_t from;
        void advance(const os::MappedFile& file, std::uint64_t reading) {
            constexpr std::uint64_t step = 8 << 20;
            if (reading < from + step) return;
            file.release(from, reading);
            from = reading;
        }
    };
    KeptPages fileRecordsKept{0};
    KeptPages tableKept{table};
    KeptPages recordsKept{0};
    KeptPages definitionPlacesKept{0};
    std::uint64_t recordStartRead = 0;
    // Kept from record to record so that their room is reused.
    std::string name;
    std::vector<Reference> references;
    std::vector<std::uint32_t> scratch;
    std::vector<std::uint32_t> lineStarts;
    std::vector<std::uint32_t> places;
};

// Opens a wide database mapped in `file`: the layout and the file records are read now (line starts
// checked and left in place), the token records when they are wanted. Answers false (with the failure in
// `in`) when the part read now is damaged; the files read before the damage stay, with no identifiers.
bool openMapped(XrefDatabase& db, os::MappedFile file, MemorySource& in, const LoadOptions& options,
                const std::string& path) {
    Layout layout;
    if (!readLayout(in, layout)) return false;
    if (layout.tokenCount > UINT32_MAX) return in.fail(LoadFault::collectionSignature);
    auto records = std::make_unique<MappedRecords>(std::move(file), layout, path);
    PercentSteps progress(options.observer);
    bool read = readFileSection(db, in, layout, options, &progress, records.get());
    if (read) {
        records->identifiersFrom(in.position());
        records->openDefinitions();
    }
    db.definitionsKnown = records->definitionsKnown();
    // The files read take their line starts from the mapping, which lives as long as the database.
    db.openStored(std::move(records));
    return read;
}

// Path of source file `k`, read through the layout's file records.
class FileNameReader {
public:
    FileNameReader(ByteSource& in, const Layout& layout) : in(in), layout(layout) {}

    bool open() {
        if (layout.wide) return true;
        std::uint8_t signature[4];
        std::uint16_t m;
        if (!in.seek(compactTableOffset + 4 * layout.tokenCount) || !in.read(signature, 4) ||
            std::memcmp(signature, fileSectionSignature, 4) != 0 || !in.little(m))
            return in.fail(LoadFault::fileSection);
        fileCount = m;
        nextRecord = in.position();
        return true;
    }
    std::uint64_t count() const { return layout.wide ? layout.fileCount : fileCount; }

    // Names of the files that `indexes` (ascending, below count()) point to.
    bool names(const std::vector<std::uint32_t>& indexes, std::vector<std::string>& out) {
        out.clear();
        if (layout.wide) {
            for (std::uint32_t k : indexes) {
                std::uint64_t offset;
                out.emplace_back();
                if (!in.seek(wideTablesOffset + 8ull * k) || !in.little(offset) || !in.seek(offset) ||
                    !in.name(out.back()))
                    return in.fail(LoadFault::fileSection);
            }
            return true;
        }
        // The compact layout has no file table: walk the records, skipping their line starts.
        if (!in.seek(nextRecord)) return in.fail(LoadFault::fileSection);
        std::string name;
        std::uint64_t k = 0;
        for (std::uint32_t wanted : indexes) {
            for (; k <= wanted; ++k) {
                std::uint64_t count, bytes;
                if (!in.name(name) || !in.skip(8)) return in.fail(LoadFault::fileSection);
                if (!readValueListHead(in, false, count, bytes) || !in.skip(bytes))
                    return in.fail(LoadFault::lineStarts);
            }
            out.push_back(name);
        }
        return true;
    }

private:
    ByteSource& in;
    const Layout& layout;
    std::uint64_t fileCount = 0;
    std::uint64_t nextRecord = 0;
};

} // namespace

bool fitsCompactLayout(const XrefDatabase& db) {
    const SourceFileList& files = db.files;
    std::uint32_t n = db.identifierCount();
    std::uint32_t m = files.count();
    if (n > compactLimit || m > compactLimit) return false;
    std::uint64_t size = compactTableOffset + 4ull * n + 6;
    for (std::uint32_t k = 0; k < m; ++k) {
        const SourceFileEntry& f = *files.entry(k);
        if (f.lineStarts.getCount() > compactLimit || f.timeStamp < INT32_MIN || f.timeStamp > INT32_MAX)
            return false;
        size += compactFileRecordSize(f);
    }
    for (const TokenEntry* t : db.identifiers()) {
        if (t->occurrences.getCount() > compactLimit) return false;
        for (Reference r : t->occurrences.values())
            if (fileIndex(r) > compactLimit || line(r) > compactLimit) return false;
        size += compactTokenRecordSize(*t);
    }
    return size <= UINT32_MAX;
}

std::string newerFileWarning(const SourceFileEntry& file) {
    return std::string("\3The disk file \"") + file.name +
           "\" is newer.\n\3You might want to rebuild this XRef DataBase.";
}

bool writeDatabase(const XrefDatabase& database, std::ostream& out, WriteFaults faults) {
    Writer writer(out, faults);
    // A database with no marks at all is written without the section, byte for byte as the classic
    // layout; so is one whose definitions are not all known.
    if (fitsCompactLayout(database))
        writeCompact(database, writer, database.definitionsKnown);
    else
        writeWide(database, writer, database.definitionsKnown);
    writer.finish();
    return writer.ok;
}

namespace {

// The failure that `source` holds, naming the path the caller read it from.
LoadFailure failureOf(const ByteSource& source, const std::string& path) {
    LoadFailure failure = source.failure ? *source.failure : loadFailure(LoadFault::header);
    failure.path = path;
    return failure;
}

// Answers what `source` read, with the path the caller read it from.
std::optional<LoadFailure> loadThrough(XrefDatabase& database, ByteSource& source, const LoadOptions& options,
                                       const std::string& path) {
    if (loadFrom(database, source, options)) return std::nullopt;
    return failureOf(source, path);
}

bool isWideLayout(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= headerLength && std::memcmp(bytes.data(), wideHeader, headerLength) == 0;
}

} // namespace

std::optional<LoadFailure> readDatabase(XrefDatabase& database, std::istream& in,
                                        const LoadOptions& options) {
    StreamSource source(in, 1 << 20);
    return loadThrough(database, source, options, {});
}

std::optional<LoadFailure> readDatabase(XrefDatabase& database, std::span<const std::uint8_t> bytes,
                                        const LoadOptions& options) {
    MemorySource source(bytes);
    return loadThrough(database, source, options, {});
}

namespace {

// Has `write(out)` write the file that replaces `path` (see os::replaceFile); "Unable to Save the file"
// with the cause when it could not.
template <class Write> std::optional<Failure> saveThrough(const std::string& path, Write write) {
    int cause = os::replaceFile(path, [&](int fd) {
        os::FileOutputBuffer buffer(fd);
        std::ostream out(&buffer);
        return write(out) && out.flush();
    });
    if (cause == 0) return std::nullopt;
    return Failure("Unable to Save the file", path, cause);
}

} // namespace

std::optional<Failure> saveDatabaseFile(const XrefDatabase& database, const std::string& path,
                                        WriteFaults faults) {
    return saveThrough(path, [&](std::ostream& out) { return writeDatabase(database, out, faults); });
}

std::optional<Failure> saveDatabaseFile(const DatabaseRewrite& rewrite, const std::string& path,
                                        WriteFaults faults) {
    return saveThrough(path, [&](std::ostream& out) { return rewrite.write(out, faults); });
}

std::optional<Failure> patchDatabaseFile(const DatabaseRewrite& rewrite, const std::string& path,
                                         const os::FileIdentity& expected) {
    int cause = os::patchFile(path, expected, rewrite.patches());
    if (cause == 0) return std::nullopt;
    return Failure("Unable to Save the file", path, cause);
}

namespace {

// The database file at `path` opened for `read`, which gets a byte source over it: a regular file read in
// place with refills of `bufferSize`, a pipe read to its end first. Answers read's result, or false with
// cannotOpen in `failure`.
template <class Read>
bool readDatabaseFile(const std::string& path, std::size_t bufferSize, std::optional<LoadFailure>& failure,
                      Read read) {
    os::InputFile file = os::openInputFile(path, os::InputKinds::regularFilesAndPipes);
    if (file.error != 0) {
        failure = loadFailure(LoadFault::cannotOpen, path, file.error);
        return false;
    }
    if (!file.isPipe) {
        DescriptorSource source(file.descriptor.get(), file.size, bufferSize);
        return read(source);
    }
    std::vector<std::uint8_t> bytes;
    if (!os::readToEnd(file.descriptor.get(), bytes)) {
        failure = loadFailure(LoadFault::cannotOpen, path, errno);
        return false;
    }
    MemorySource source(bytes);
    return read(source);
}

} // namespace

std::optional<LoadFailure> loadDatabaseFile(XrefDatabase& database, const std::string& path,
                                            const LoadOptions& options) {
    if (options.readInPlace) {
        // A file that cannot be mapped (a pipe), or a compact one, is loaded whole below.
        os::MappedFile file;
        if (file.open(path) == 0 && isWideLayout(file.bytes())) {
            MemorySource source(file.bytes());
            if (openMapped(database, std::move(file), source, options, path)) return std::nullopt;
            return failureOf(source, path);
        }
    }
    std::optional<LoadFailure> failure;
    readDatabaseFile(path, 1 << 20, failure, [&](ByteSource& source) {
        failure = loadThrough(database, source, options, path);
        return !failure;
    });
    return failure;
}

bool isDatabaseFile(const std::string& path) {
    std::optional<LoadFailure> failure;
    return readDatabaseFile(path, headerLength, failure, [](ByteSource& source) {
        char header[headerLength];
        return source.read(header, headerLength) && (std::memcmp(header, compactHeader, headerLength) == 0 ||
                                                     std::memcmp(header, wideHeader, headerLength) == 0);
    });
}

namespace {

enum class SearchResult { found, absent, failed };

// Leaves `in` at token record `index` (below the token count), found through the token table.
bool seekTokenRecord(ByteSource& in, const Layout& layout, std::uint64_t index) {
    std::uint64_t offset = 0;
    bool read = in.seek(layout.wide ? wideTablesOffset + 8 * (layout.fileCount + index)
                                    : compactTableOffset + 4 * index);
    if (read && layout.wide) {
        read = in.little(offset);
    } else if (read) {
        std::uint32_t narrow;
        read = in.little(narrow);
        offset = narrow;
    }
    if (!read) return in.fail(LoadFault::collectionSignature);
    return in.seek(offset) || in.fail(LoadFault::tokenRecord);
}

// Reads a token record's signature and name.
bool readTokenName(ByteSource& in, std::string& name) {
    std::uint8_t mark;
    return (in.readByte(mark) && mark == tokenSignature && in.name(name)) || in.fail(LoadFault::tokenRecord);
}

// Binary search of the token table for `key`, reading only the name at each probe; the position and the
// references of the identifier found.
SearchResult searchTokenTable(ByteSource& in, const Layout& layout, std::uint64_t fileCount,
                              const std::string& key, std::uint64_t& index,
                              std::vector<Reference>& references) {
    std::string name;
    std::uint64_t low = 0;
    std::uint64_t high = layout.tokenCount;
    while (low < high) {
        std::uint64_t middle = low + (high - low) / 2;
        if (!seekTokenRecord(in, layout, middle) || !readTokenName(in, name)) return SearchResult::failed;
        int c = std::strcmp(name.c_str(), key.c_str());
        if (c == 0) {
            std::vector<std::uint32_t> scratch;
            index = middle;
            if (readReferences(in, layout.wide, fileCount, references, scratch)) return SearchResult::found;
            in.fail(LoadFault::references);
            return SearchResult::failed;
        }
        if (c < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return SearchResult::absent;
}

// Leaves `in` just past the signature of the definition section; `found` false when the file has none.
// The compact layout's section follows the last token record, which the offset table points to.
bool seekDefinitionSection(ByteSource& in, const Layout& layout, bool& found) {
    if (!layout.wide && layout.tokenCount > 0) {
        std::string name;
        std::uint64_t count, bytes;
        if (!seekTokenRecord(in, layout, layout.tokenCount - 1) || !readTokenName(in, name)) return false;
        if (!readValueListHead(in, false, count, bytes) || !in.skip(bytes))
            return in.fail(LoadFault::references);
    }
    return enterDefinitionSection(in, layout, found);
}

// The places among the `count` references of identifier `token` that are definitions; `known` false when
// the file carries no marks.
bool readDefinitionsOf(ByteSource& in, const Layout& layout, std::uint64_t token, std::uint32_t count,
                       std::vector<std::uint32_t>& places, bool& known) {
    places.clear();
    if (!seekDefinitionSection(in, layout, known)) return false;
    if (!known) return true;
    DefinitionHead head;
    if (!readDefinitionHead(in, layout.wide, layout.tokenCount, head)) return in.fail(LoadFault::definitions);
    std::uint64_t low = 0;
    std::uint64_t high = head.identifiers;
    while (low < high) {
        std::uint64_t middle = low + (high - low) / 2;
        std::uint32_t listed;
        std::uint64_t first, next = head.marks;
        if (!readDefinitionEntry(in, head, middle, listed, first)) return in.fail(LoadFault::definitions);
        if (listed == token) {
            std::uint32_t following;
            if ((middle + 1 < head.identifiers &&
                 !readDefinitionEntry(in, head, middle + 1, following, next)) ||
                next <= first || !readDefinitionPlaces(in, head, first, next - first, count, places))
                return in.fail(LoadFault::definitions);
            return true;
        }
        if (listed < token)
            low = middle + 1;
        else
            high = middle;
    }
    return true;
}

// The lookup of `wanted` through `in`; false when `in` holds a failure.
bool lookUp(ByteSource& in, std::string_view wanted, IdentifierLookup& result) {
    Layout layout;
    if (!readLayout(in, layout)) return false;
    FileNameReader files(in, layout);
    if (!files.open()) return false;

    std::vector<Reference> references;
    std::uint64_t index = 0;
    SearchResult search = searchTokenTable(in, layout, files.count(), std::string(wanted), index, references);
    if (search == SearchResult::failed) return false;
    std::vector<std::uint32_t> definitions;
    if (search == SearchResult::found &&
        !readDefinitionsOf(in, layout, index, static_cast<std::uint32_t>(references.size()), definitions,
                           result.definitionsKnown))
        return false;
    if (search == SearchResult::found) {
        std::vector<std::uint32_t> indexes;
        for (Reference r : references)
            indexes.push_back(fileIndex(r));
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        std::vector<std::string> names;
        if (!files.names(indexes, names)) return false;
        result.places.emplace();
        for (Reference r : references) {
            auto at = std::lower_bound(indexes.begin(), indexes.end(), fileIndex(r)) - indexes.begin();
            result.places->push_back({names[static_cast<std::size_t>(at)], line(r)});
        }
        for (std::uint32_t place : definitions)
            (*result.places)[place].definition = true;
    }
    return true;
}

// Records of names, a share of the token table each, read on several threads with refills of
// sharedBuffer bytes.
constexpr std::uint64_t recordsPerShare = 1 << 14;
constexpr std::size_t sharedBuffer = 1 << 16;

// Walks token records [first, last) (they follow one another from the one the token table points to),
// appending the names that keep() accepts to `kept`, each ended by a 0x00, and skipping the references
// whole. The name before `first` is read too, to check the order across shares. False when `in` holds
// a failure.
bool walkNames(ByteSource& in, const Layout& layout, std::uint64_t first, std::uint64_t last,
               const std::function<bool(std::string_view)>& keep, std::string& kept) {
    std::uint64_t i = first > 0 ? first - 1 : 0;
    if (i < last && !seekTokenRecord(in, layout, i)) return false;
    std::string name;
    std::string previous;
    for (; i < last; ++i) {
        if (!readTokenName(in, name)) return false;
        if (i > 0 && i >= first && std::strcmp(previous.c_str(), name.c_str()) >= 0)
            return in.fail(LoadFault::nameOrder);
        std::uint64_t count;
        std::uint64_t bytes;
        if (!readValueListHead(in, layout.wide, count, bytes) || !in.skip(bytes))
            return in.fail(LoadFault::references);
        if (i >= first && keep(name)) kept.append(name).push_back('\0');
        previous.swap(name);
    }
    return true;
}

} // namespace

std::optional<LoadFailure> forEachIdentifierName(const std::string& path, unsigned threads,
                                                 const std::function<bool(std::string_view)>& keep,
                                                 const std::function<void(std::string_view)>& each) {
    std::optional<LoadFailure> failure;
    readDatabaseFile(path, sharedBuffer, failure, [&](ByteSource& in) {
        Layout layout;
        if (!readLayout(in, layout)) {
            failure = in.failure;
            return false;
        }
        struct Share {
            std::string kept;
            std::optional<LoadFailure> failure;
            bool outOfMemory = false;
        };
        const auto shares =
            static_cast<std::size_t>((layout.tokenCount + recordsPerShare - 1) / recordsPerShare);
        // Without a reader of its own for each share, the calling thread reads them all in turn.
        const unsigned readers = in.another(0) ? std::max(1u, threads) : 1;
        forEachMadeInOrder<Share>(
            shares, readers, 2 * readers,
            [&](std::size_t k, Share& share) {
                share.kept.clear();
                share.failure.reset();
                try {
                    const std::unique_ptr<ByteSource> own = in.another(sharedBuffer);
                    ByteSource& source = own ? *own : in;
                    const std::uint64_t first = k * recordsPerShare;
                    if (!walkNames(source, layout, first,
                                   std::min(layout.tokenCount, first + recordsPerShare), keep, share.kept))
                        share.failure = source.failure;
                } catch (const std::bad_alloc&) {
                    share.outOfMemory = true;
                }
            },
            [&](std::size_t, Share& share) {
                if (share.outOfMemory) throw std::bad_alloc();
                if (failure) return;
                for (std::size_t at = 0; at < share.kept.size();) {
                    const std::string_view name(share.kept.c_str() + at);
                    each(name);
                    at += name.size() + 1;
                }
                failure = share.failure;
            });
        return !failure;
    });
    if (failure) failure->path = path;
    return failure;
}

IdentifierLookup findIdentifier(const std::string& path, std::string_view wanted) {
    IdentifierLookup result;
    // A lookup jumps between a few dozen places in the file; small refills keep it from reading
    // far more than it uses.
    readDatabaseFile(path, 4096, result.failure, [&](ByteSource& in) {
        if (lookUp(in, wanted, result)) return true;
        result.places.reset();
        result.failure = in.failure ? *in.failure : loadFailure(LoadFault::header);
        result.failure->path = path;
        return false;
    });
    return result;
}

// ---- Rewriting a stored database for an update ----

std::optional<LoadFailure> StoredDatabaseFile::open(std::span<const std::uint8_t> bytes) {
    bytes_ = bytes;
    MemorySource in(bytes);
    Layout layout;
    std::uint64_t m = 0;
    if (!readLayout(in, layout) || !readFileSectionHead(in, layout, m)) return in.failure;
    wide = layout.wide;
    tokenCount = layout.tokenCount;
    std::size_t room = reservation(m, in.left(), smallestFileRecord);
    names.reserve(room);
    records.reserve(room);
    std::vector<std::int64_t> stamps;
    std::vector<std::uint64_t> linesEnds;
    std::string name;
    std::vector<std::uint32_t> compactValues;
    for (std::uint64_t k = 0; k < m; ++k) {
        std::uint64_t begin = in.position();
        std::int64_t stamp = 0;
        std::uint32_t reserved = 0;
        if (!readFileRecordHead(in, wide, name, stamp, reserved)) return in.failure;
        // The line starts are checked as a load checks them, the wide ones straight from the bytes.
        std::uint64_t count, size;
        std::uint64_t linesEnd = 0;
        auto note = [&](std::uint32_t start) { linesEnd = std::max<std::uint64_t>(linesEnd, start); };
        bool read = readValueListHead(in, wide, count, size);
        if (read && wide) {
            ValueBytes values{bytes.data() + in.position(), bytes.data() + in.position() + size};
            read = decodeWideLineStarts(values, count, note) && values.p == values.end && in.skip(size);
        } else if (read) {
            read = readCompactValues(in, count, compactValues);
            std::for_each(compactValues.begin(), compactValues.end(), note);
        }
        if (!read) {
            in.fail(LoadFault::lineStarts);
            return in.failure;
        }
        names.push_back(name);
        stamps.push_back(stamp);
        linesEnds.push_back(linesEnd);
        records.push_back({begin, in.position(), reserved});
    }
    filesEnd = in.position();
    for (std::size_t k = 0; k < names.size(); ++k)
        files_.push_back({names[k], stamps[k], linesEnds[k]});
    definitionsAt = layout.definitionsAt;
    if (!seekDefinitionSection(in, layout, definitionsKnown_)) return in.failure;
    return std::nullopt;
}

bool StoredDatabaseFile::isAsSaved() const {
    bool writerPicksThisLayout = !wide || tokenCount > compactLimit || files_.size() > compactLimit;
    return writerPicksThisLayout &&
           std::all_of(records.begin(), records.end(), [](const FileRecord& r) { return r.reserved == 0; });
}

// The token records of the stored file are taken in partitions of chunkRecords records, each with the
// scanned identifiers whose names fall among its own, so that partitions are read and written apart.
struct DatabaseRewrite::Walk {
    enum Decision : std::uint8_t { copy, rebuild, drop };
    // A stored token record: where it begins, its references' count and values, where it ends.
    struct StoredRecord {
        std::uint64_t index;
        const char* name;
        std::uint64_t begin;
        std::uint64_t count;
        std::uint64_t values;
        std::uint64_t end;
    };
    // Where a partition's records begin and end, and its first and last names.
    struct Edges {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        std::string_view first;
        std::string_view last;
    };

    Walk(const StoredDatabaseFile& stored, const UpdatePlan& plan, const XrefDatabase& scanned)
        : stored(stored), plan(plan), scanned(scanned), found(scanned.identifiers()),
          partitions(std::max<std::uint64_t>(1, (stored.tokenCount + chunkRecords - 1) / chunkRecords)),
          decisions(stored.tokenCount, copy) {}

    // With every token record as stored, the patches that rewrite the file records of the rescanned files
    // where they stand; inPlace false when one would change its size.
    void patchFileRecords() {
        std::string bytes;
        EncodeRoom scratch;
        for (std::uint32_t j = 0; j < plan.names().size() && inPlace; ++j) {
            UpdatePlan::Source source = plan.sourceOfNew(j);
            if (source.kept) continue;
            bytes.clear();
            appendWideFileRecord(*scanned.files.entry(source.index), bytes, scratch);
            // Every file keeps its index: the stored file j is the one rescanned.
            const StoredDatabaseFile::FileRecord& record = stored.records[j];
            inPlace = bytes.size() == record.end - record.begin;
            if (inPlace && std::memcmp(bytes.data(), stored.bytes_.data() + record.begin, bytes.size()) != 0)
                patches.push_back({record.begin, bytes});
        }
    }

    // Reads the head and table of the stored definition section, when there is one.
    bool openDefinitions(MemorySource& in) {
        if (!stored.definitionsKnown_) return true;
        if (!in.seek(stored.definitionsAt) || !readDefinitionSignature(in) ||
            !readDefinitionHead(in, true, stored.tokenCount, definitions) ||
            !readDefinitionTable(in, definitions, stored.tokenCount, markedTokens, firstMarks))
            return in.fail(LoadFault::definitions);
        return true;
    }

    // The first entry of the definition table at or after stored record `index`.
    std::size_t firstMarkedFrom(std::uint64_t index) const {
        return static_cast<std::size_t>(std::lower_bound(markedTokens.begin(), markedTokens.end(), index) -
                                        markedTokens.begin());
    }

    // The marked places among the references of a stored record, into `places`; false on damage. Records
    // are visited in order: `k` is firstMarkedFrom() of a record at or before this one, and moves on.
    bool storedMarks(const StoredRecord& record, std::size_t& k, std::vector<std::uint32_t>& places) const {
        places.clear();
        while (k < markedTokens.size() && markedTokens[k] < record.index)
            ++k;
        if (k == markedTokens.size() || markedTokens[k] != record.index) return true;
        MemorySource in(stored.bytes_);
        auto references = static_cast<std::uint32_t>(std::min<std::uint64_t>(record.count, UINT32_MAX));
        return readDefinitionPlaces(in, definitions, firstMarks[k], firstMarks[k + 1] - firstMarks[k],
                                    references, places);
    }

    // The offset of token record i, as the token table gives it.
    bool recordOffset(MemorySource& in, std::uint64_t i, std::uint64_t& offset) const {
        std::uint64_t table = wideTablesOffset + 8 * stored.files_.size();
        if (!in.seek(table + 8 * i) || !in.little(offset)) return in.fail(LoadFault::collectionSignature);
        return true;
    }

    // The first scanned identifier whose name is not before that of stored record i; past the last record,
    // the end of them all.
    bool firstFoundFrom(MemorySource& in, std::uint64_t i, std::size_t& at) const {
        at = found.size();
        if (i >= stored.tokenCount) return true;
        std::uint64_t offset = 0;
        std::uint8_t mark;
        std::string_view name;
        if (!recordOffset(in, i, offset)) return false;
        if (!in.seek(offset) || !in.readByte(mark) || mark != tokenSignature || !in.nameView(name))
            return in.fail(LoadFault::tokenRecord);
        auto before = [](const TokenEntry* e, std::string_view key) {
            return std::strcmp(e->name, key.data()) < 0;
        };
        at = static_cast<std::size_t>(std::lower_bound(found.begin(), found.end(), name, before) -
                                      found.begin());
        return true;
    }

    // Calls visit(stored record or null, scanned identifier of the same name or null) for every identifier
    // of partition t in name order; false, with `in` holding the failure, on damage or when visit fails.
    template <class Visit>
    bool walkPartition(std::uint64_t t, MemorySource& in, Edges& edges, Visit visit) const {
        std::uint64_t a = t * chunkRecords;
        std::uint64_t b = std::min(stored.tokenCount, a + chunkRecords);
        std::size_t f = 0;
        std::size_t stop = found.size();
        if ((t > 0 && !firstFoundFrom(in, a, f)) || !firstFoundFrom(in, b, stop)) return false;
        edges = {};
        edges.begin = stored.filesEnd;
        if (a < b && !recordOffset(in, a, edges.begin)) return false;
        if (!in.seek(edges.begin)) return in.fail(LoadFault::tokenRecord);
        for (std::uint64_t i = a; i < b; ++i) {
            StoredRecord record{i, nullptr, in.position(), 0, 0, 0};
            std::uint8_t mark;
            std::string_view name;
            std::uint64_t bytes;
            if (!in.readByte(mark) || mark != tokenSignature || !in.nameView(name))
                return in.fail(LoadFault::tokenRecord);
            if (i > a && name <= edges.last) return in.fail(LoadFault::nameOrder);
            record.name = name.data();
            if (!readValueListHead(in, true, record.count, bytes)) return in.fail(LoadFault::references);
            record.values = in.position();
            if (!in.skip(bytes)) return in.fail(LoadFault::references);
            record.end = in.position();
            for (; f < stop && std::strcmp(found[f]->name, record.name) < 0; ++f)
                if (!visit(nullptr, found[f])) return false;
            const TokenEntry* same =
                f < stop && std::strcmp(found[f]->name, record.name) == 0 ? found[f++] : nullptr;
            if (!visit(&record, same)) return false;
            if (i == a) edges.first = name;
            edges.last = name;
        }
        edges.end = in.position();
        for (; f < stop; ++f)
            if (!visit(nullptr, found[f])) return false;
        return true;
    }

    // Hands each stored reference of `record` to visit(reference); false on damage.
    template <class Visit> bool decode(const StoredRecord& record, Visit visit) const {
        ValueBytes values{stored.bytes_.data() + record.values, stored.bytes_.data() + record.end};
        return decodeWideReferences(values, record.count, stored.files_.size(), visit) &&
               values.p == values.end;
    }

    // What becomes of a stored record (null for an identifier that only the scans found), told from the
    // files of its references alone; false on damage.
    bool decide(const StoredRecord* record, const TokenEntry* same, Decision& decision) const {
        bool moved = false;
        bool kept = false;
        // References come in runs of one file: each run's file is looked up once.
        std::int64_t lastFile = -1;
        auto note = [&](Reference r) {
            if (fileIndex(r) == lastFile) return;
            lastFile = fileIndex(r);
            std::int64_t to = plan.newIndexOfStored(fileIndex(r));
            moved = moved || to != lastFile;
            kept = kept || to >= 0;
        };
        if (record && !decode(*record, note)) return false;
        // A scan records no identifier without a reference.
        decision = !(same || kept) ? drop : (same || moved) ? rebuild : copy;
        return true;
    }

    // The record comes out of the update as it is stored, marks and all: it may be copied.
    bool comesOutTheSame(const StoredRecord& record, const TokenEntry* same,
                         std::span<const std::uint32_t> places, ReferenceMerger& merger,
                         std::vector<Reference>& references) const {
        merge(&record, same, places, merger, references);
        return std::ranges::equal(merger.result(), references);
    }

    // The identifier's references after the update, definitions marked, into `merger`; the stored record's
    // marked places are `places`.
    void merge(const StoredRecord* record, const TokenEntry* same, std::span<const std::uint32_t> places,
               ReferenceMerger& merger, std::vector<Reference>& references) const {
        references.clear();
        if (record) {
            // In one piece: the lists of the most used names run to hundreds of thousands.
            references.reserve(record->count);
            decode(*record, [&](Reference r) { references.push_back(r); });
            for (std::uint32_t place : places)
                references[place] |= definitionMark;
        }
        merger.merge(references, same ? &same->occurrences : nullptr);
    }

    const StoredDatabaseFile& stored;
    const UpdatePlan& plan;
    const XrefDatabase& scanned;
    std::span<TokenEntry* const> found;
    std::uint64_t partitions;
    std::vector<Decision> decisions;
    std::uint64_t identifiers = 0;              // of the result
    std::vector<std::uint64_t> partitionFirsts; // the index in the result of each partition's first one
    DefinitionHead definitions;                 // of the stored file, with the table's two columns:
    std::vector<std::uint32_t> markedTokens;    // the stored records with marks
    std::vector<std::uint64_t> firstMarks;      // and where their marks begin (one more at the end)
    // While true, every token record seen comes out as stored; then, with the file records that keep their
    // size, `patches` make the update in place.
    std::atomic<bool> inPlace{false};
    std::vector<os::FilePatch> patches;
};

DatabaseRewrite::DatabaseRewrite(const StoredDatabaseFile& stored, const UpdatePlan& plan,
                                 const XrefDatabase& scanned)
    : walk(std::make_unique<Walk>(stored, plan, scanned)) {}

DatabaseRewrite::~DatabaseRewrite() = default;

std::optional<LoadFailure> DatabaseRewrite::prepare() {
    struct Partition {
        Walk::Edges edges;
        std::uint64_t identifiers = 0;
        std::optional<LoadFailure> failure;
        std::optional<ReferenceMerger> merger;
        std::vector<Reference> references;
    };
    Walk& w = *walk;
    std::optional<LoadFailure> failure;
    std::uint64_t previousEnd = w.stored.filesEnd;
    std::string_view previousLast;
    w.identifiers = 0;
    w.partitionFirsts.clear();
    w.patches.clear();
    // Only where every file keeps its index can a record come out as it is stored.
    w.inPlace = w.plan.keepsEveryPlace() && w.stored.isAsSaved();
    if (MemorySource in(w.stored.bytes_); !w.openDefinitions(in)) return in.failure;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    forEachMadeInOrder<Partition>(
        w.partitions, threads, 4 * std::size_t{threads},
        [&](std::size_t t, Partition& p) {
            MemorySource in(w.stored.bytes_);
            p.identifiers = 0;
            p.failure.reset();
            if (!p.merger) p.merger.emplace(w.plan);
            std::vector<std::uint32_t> places;
            std::size_t marked = w.firstMarkedFrom(t * chunkRecords);
            auto decide = [&](const Walk::StoredRecord* record, const TokenEntry* same) {
                Walk::Decision decision;
                if (!w.decide(record, same, decision)) return in.fail(LoadFault::references);
                // Checked here, so that writing may take them as they are.
                if (record && !w.storedMarks(*record, marked, places)) return in.fail(LoadFault::definitions);
                if (decision != Walk::copy && w.inPlace.load(std::memory_order_relaxed)) {
                    if (record && decision == Walk::rebuild &&
                        w.comesOutTheSame(*record, same, places, *p.merger, p.references))
                        decision = Walk::copy;
                    else
                        w.inPlace = false;
                }
                if (record) w.decisions[record->index] = decision;
                p.identifiers += decision != Walk::drop;
                return true;
            };
            if (!w.walkPartition(t, in, p.edges, decide)) p.failure = in.failure;
        },
        [&](std::size_t t, Partition& p) {
            if (failure) return;
            failure = p.failure;
            // Partitions found through the token table must be the records as a load reads them: back to
            // back from the end of the file records, in name order.
            if (!failure && p.edges.begin != previousEnd)
                failure = loadFailure(LoadFault::collectionSignature);
            if (!failure && t > 0 && p.edges.first <= previousLast)
                failure = loadFailure(LoadFault::nameOrder);
            previousEnd = p.edges.end;
            previousLast = p.edges.last;
            w.partitionFirsts.push_back(w.identifiers);
            w.identifiers += p.identifiers;
        });
    if (!failure && w.inPlace) w.patchFileRecords();
    return failure;
}

bool DatabaseRewrite::patchesSuffice() const {
    return walk->inPlace;
}

const std::vector<os::FilePatch>& DatabaseRewrite::patches() const {
    return walk->patches;
}

bool DatabaseRewrite::mayFitCompact() const {
    return walk->identifiers <= compactLimit && walk->plan.names().size() <= compactLimit;
}

bool DatabaseRewrite::write(std::ostream& out, WriteFaults faults) const {
    const Walk& w = *walk;
    const UpdatePlan& plan = w.plan;
    std::uint64_t m = plan.names().size();
    std::uint64_t fileChunks = (m + chunkRecords - 1) / chunkRecords;
    auto copyBytes = [&](WideChunk& chunk, std::uint64_t begin, std::uint64_t end) {
        chunk.borrow(w.stored.bytes_.data() + begin, end - begin);
    };
    auto fileChunk = [&](std::size_t c, WideChunk& chunk) {
        for (std::uint64_t j = c * chunkRecords; j < std::min(m, (c + 1) * chunkRecords); ++j) {
            chunk.startRecord();
            UpdatePlan::Source source = plan.sourceOfNew(static_cast<std::uint32_t>(j));
            if (!source.kept) {
                appendWideFileRecord(*w.scanned.files.entry(source.index), chunk.bytes, chunk.scratch);
                continue;
            }
            // As a scan makes it: the reserved field of a stored file does not carry over.
            const StoredDatabaseFile::FileRecord& record = w.stored.records[source.index];
            if (record.reserved == 0) {
                copyBytes(chunk, record.begin, record.end);
                continue;
            }
            std::uint64_t reservedAt = record.begin + w.stored.names[source.index].size() + 1 + 8;
            copyBytes(chunk, record.begin, reservedAt);
            appendLittle(chunk.bytes, std::uint32_t{0});
            copyBytes(chunk, reservedAt + 4, record.end);
        }
    };
    // The merge keeps its arrays from chunk to chunk: the lists of the most used names are large.
    struct RewriteChunk : WideChunk {
        std::optional<ReferenceMerger> merger;
        std::vector<Reference> references;
        std::vector<std::uint32_t> places;
    };
    auto tokenChunk = [&](std::size_t t, RewriteChunk& chunk) {
        MemorySource in(w.stored.bytes_);
        if (!chunk.merger) chunk.merger.emplace(plan);
        Walk::Edges edges;
        auto index = static_cast<std::uint32_t>(w.partitionFirsts[t]);
        std::size_t marked = w.firstMarkedFrom(t * chunkRecords);
        // prepare() read the same bytes without a failure.
        w.walkPartition(t, in, edges, [&](const Walk::StoredRecord* record, const TokenEntry* same) {
            Walk::Decision decision = record ? w.decisions[record->index] : Walk::rebuild;
            if (decision == Walk::drop) return true;
            chunk.startRecord();
            chunk.places.clear();
            if (record) w.storedMarks(*record, marked, chunk.places);
            if (decision == Walk::copy) {
                copyBytes(chunk, record->begin, record->end);
                chunk.marks.note(index++,
                                 [&](auto f) { std::for_each(chunk.places.begin(), chunk.places.end(), f); });
                return true;
            }
            w.merge(record, same, chunk.places, *chunk.merger, chunk.references);
            const std::vector<Reference>& result = chunk.merger->result();
            appendWideTokenRecord(record ? record->name : same->name, std::span<const Reference>(result),
                                  result.size(), chunk.bytes, chunk.scratch);
            chunk.marks.note(index++, [&](auto f) {
                for (std::uint32_t j = 0; j < result.size(); ++j)
                    if (isDefinition(result[j])) f(j);
            });
            return true;
        });
    };
    Writer writer(out, faults);
    writeWideLayout<RewriteChunk>(writer, m, w.identifiers, fileChunks + w.partitions,
                                  [&](std::size_t c, RewriteChunk& chunk) {
                                      if (c < fileChunks)
                                          fileChunk(c, chunk);
                                      else
                                          tokenChunk(c - fileChunks, chunk);
                                  });
    writer.finish();
    return writer.ok;
}
