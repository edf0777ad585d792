// libFuzzer harness for the database reader, built twice by `make fuzz`: the input is what follows the
// 54-byte prologue of one layout (compact, or wide with BREVANT_FUZZ_WIDE), so mutations work on the
// counts, tables and records rather than on a header that is refused at once.
//
// Whatever the bytes, the reader ends with a check's message or a database that is usable; reading from
// memory and from a stream gives the same result; what it accepted writes back, reads back the same, and
// answers a lookup through the offset table with the loaded references; the lookup of the bytes as they
// are never goes wrong either.
#include "xref/database_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

#ifdef BREVANT_FUZZ_WIDE
constexpr char headerText[] = "C XReference Data File Version 2.0 ";
#else
constexpr char headerText[] = "C XReference Data File Version 1.0 ";
#endif

std::string prologue() {
    std::string bytes(headerText, sizeof headerText - 1);
    bytes += std::string("\x00\x1A", 2) + std::string(13, '\0') + "\xEF\xEF\xAA\x55";
    return bytes;
}

void require(bool holds) {
    if (!holds) __builtin_trap();
}

// Every stored field, to compare two databases.
std::string describe(const XrefDatabase& db) {
    std::ostringstream out;
    for (std::uint32_t k = 0; k < db.fileCount(); ++k) {
        const SourceFileEntry* f = db.files.entry(k);
        out << "file " << f->name << ' ' << f->timeStamp << ' ' << f->reserved << ':';
        for (std::uint32_t v : f->lineStarts.toVector())
            out << ' ' << v;
        out << '\n';
    }
    for (const TokenEntry* t : db.identifiers()) {
        out << t->name << ':';
        for (Reference r : t->occurrences.values())
            out << ' ' << fileIndex(r) << '/' << line(r);
        out << '\n';
    }
    return out.str();
}

std::span<const std::uint8_t> spanOf(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// The bytes as a file that findIdentifier can open by name, without touching the disk.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& bytes) : fd(memfd_create("database", 0)) {
        require(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    }
    ~MemoryFile() { ::close(fd); }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }

private:
    int fd;
};

// A lookup that failed says why; one that succeeded on a database read whole gives its references.
void checkLookup(const std::string& bytes, const std::string& name, const XrefDatabase* whole) {
    MemoryFile file(bytes);
    IdentifierLookup lookup = findIdentifier(file.path(), name);
    require(!lookup.failure || (!lookup.failure->message.empty() && !lookup.places));
    if (!whole) return;
    require(!lookup.failure);
    std::uint32_t index = 0;
    bool present = whole->search(name, index);
    require(lookup.places.has_value() == present);
    if (!present) return;
    const auto& expected = whole->entry(index)->occurrences;
    require(lookup.places->size() == expected.getCount());
    for (std::uint32_t i = 0; i < expected.getCount(); ++i) {
        const ReferencePlace& place = (*lookup.places)[i];
        require(place.line == line(expected.at(i)));
        require(place.fileName == whole->files.entry(fileIndex(expected.at(i)))->name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = prologue() + std::string(reinterpret_cast<const char*>(data), size);

    XrefDatabase db;
    auto failure = readDatabase(db, spanOf(bytes));
    require(!failure || !failure->message.empty());
    // Whatever was kept is usable: names in strictly ascending order, every reference pointing at a file.
    const auto identifiers = db.identifiers();
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        require(i == 0 ||
                std::string_view(identifiers[i - 1]->name) < std::string_view(identifiers[i]->name));
        std::uint32_t index = 0;
        require(db.search(identifiers[i]->name, index) && index == i);
        for (Reference r : identifiers[i]->occurrences.values())
            require(fileIndex(r) < db.fileCount());
    }

    // The stream path reads the same bytes the same way.
    XrefDatabase streamed;
    std::istringstream in(bytes);
    auto streamFailure = readDatabase(streamed, in);
    require(failure.has_value() == streamFailure.has_value());
    require(!failure ||
            (failure->fault == streamFailure->fault && failure->message == streamFailure->message));
    require(describe(db) == describe(streamed));

    // The lookup of the bytes as they are: a name the input holds, and one it does not.
    std::string probe = identifiers.empty() ? std::string("main") : std::string(identifiers.front()->name);
    checkLookup(bytes, probe, nullptr);
    checkLookup(bytes, probe + "~", nullptr);
    if (failure) return 0;

    // What was accepted writes back and reads back the same, and its offset table finds its names.
    std::ostringstream out;
    require(writeDatabase(db, out));
    const std::string rewritten = out.str();
    XrefDatabase reread;
    require(!readDatabase(reread, spanOf(rewritten)));
    require(describe(reread) == describe(db));
    if (!identifiers.empty()) {
        checkLookup(rewritten, std::string(identifiers.front()->name), &db);
        checkLookup(rewritten, std::string(identifiers[identifiers.size() / 2]->name), &db);
        checkLookup(rewritten, std::string(identifiers.back()->name) + "~", &db);
    }
    return 0;
}
