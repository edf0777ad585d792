// The reference listing and the pane texts.
#include "xref/listing.h"

#include "app/services.h"

#include <algorithm>
#include <cstring>

namespace {

// A file index with no file behind it (a damaged database) shows as an empty name, never a crash.
const SourceFileEntry* fileAt(std::uint32_t index) {
    if (currentFileList == nullptr || index >= static_cast<std::uint32_t>(currentFileList->getCount()))
        return nullptr;
    return currentFileList->entry(static_cast<ccIndex>(index));
}

void copyCut(std::string_view text, char* dest, std::size_t maxLen) {
    std::size_t n = std::min(text.size(), maxLen);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

} // namespace

bool writeReferenceListing(std::FILE* out, std::string_view name, const std::vector<ReferencePlace>& places) {
    std::string text;
    for (const ReferencePlace& place : places) {
        text += "File ";
        text += place.fileName;
        text += ":\n";
        text += std::to_string(std::uint64_t{place.line} + 1);
        text += "      ";
        text += name;
        text += '\n';
    }
    bool complete = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fflush(out) == 0 && complete && !std::ferror(out);
}

std::vector<ReferencePlace> placesOf(const TokenEntry& token) {
    std::vector<ReferencePlace> places;
    for (Reference r : token.occurrences.values()) {
        const SourceFileEntry* file = fileAt(fileIndex(r));
        places.push_back({file ? file->name : "", line(r)});
    }
    return places;
}

bool writeReferenceListing(const TokenEntry& token) {
    return writeReferenceListing(stdout, token.name, placesOf(token));
}

void identifierText(const XrefDatabase& database, char* dest, ccIndex index, std::size_t maxLen) {
    const TokenEntry* entry = database.entry(index);
    std::string text = entry->name;
    if (diagnosticMode) text += " : " + std::to_string(entry->occurrences.getCount());
    copyCut(text, dest, maxLen);
}

void referenceText(const ValueCollection<Reference>& references, char* dest, std::uint32_t index,
                   std::size_t maxLen) {
    Reference r = references.at(index);
    const SourceFileEntry* file = fileAt(fileIndex(r));
    std::string text = file ? file->baseName : "";
    text += " : " + std::to_string(std::uint64_t{line(r)} + 1);
    copyCut(text, dest, maxLen);
}
