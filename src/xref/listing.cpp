// The reference listing and the pane texts.
#include "xref/listing.h"

#include "os/message_line.h"

#include <unistd.h>

#include <algorithm>

namespace {

std::string cut(std::string text, std::size_t maxLen) {
    if (text.size() > maxLen) text.resize(maxLen);
    return text;
}

std::string lineText(Reference reference) {
    return " : " + std::to_string(std::uint64_t{line(reference)} + 1);
}

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

bool writeReferenceListing(std::FILE* out, std::string_view name, const std::vector<ReferencePlace>& places) {
    // Names from a database never reach a terminal raw; a file or a pipe gets the bytes as they are.
    const bool toTerminal = ::isatty(::fileno(out)) == 1;
    auto shown = [&](std::string_view bytes) {
        return toTerminal ? os::escapeControlBytes(bytes) : std::string(bytes);
    };
    const std::string shownName = shown(name);
    std::string text;
    for (const ReferencePlace& place : places) {
        text += "File ";
        text += shown(place.fileName);
        text += ":\n";
        text += std::to_string(std::uint64_t{place.line} + 1);
        text += "      ";
        text += shownName;
        text += '\n';
    }
    bool complete = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fflush(out) == 0 && complete && !std::ferror(out);
}

std::vector<ReferencePlace> placesOf(const SourceFileList& files, const TokenEntry& token) {
    std::vector<ReferencePlace> places;
    places.reserve(token.occurrences.getCount());
    for (Reference r : token.occurrences.values()) {
        const SourceFileEntry* file = files.find(fileIndex(r));
        places.push_back({file ? file->name : "", line(r), isDefinition(r)});
    }
    return places;
}

std::string identifierText(const TokenEntry& token, bool withCount, std::size_t maxLen) {
    std::string text = token.name;
    if (withCount) text += " : " + std::to_string(token.occurrences.getCount());
    return cut(std::move(text), maxLen);
}

std::string referenceText(const SourceFileList& files, Reference reference, std::size_t maxLen) {
    const SourceFileEntry* file = files.find(fileIndex(reference));
    std::string text = file ? file->baseName : "";
    text += lineText(reference);
    return cut(std::move(text), maxLen);
}

std::string fittedReferenceText(const SourceFileList& files, Reference reference, std::size_t width) {
    constexpr std::string_view cutMark = "...";
    const SourceFileEntry* file = files.find(fileIndex(reference));
    const std::string_view path = file ? file->name : "";
    const std::string line = lineText(reference);
    if (path.size() + line.size() <= width) return std::string(path) + line;
    if (width < cutMark.size() + 1 + line.size()) return referenceText(files, reference, width);
    std::size_t start = path.size() - (width - cutMark.size() - line.size());
    // The kept part begins with a whole character, never with the tail of a cut one.
    while (start + 1 < path.size() && isUtf8Continuation(path[start]))
        ++start;
    return std::string(cutMark) + std::string(path.substr(start)) + line;
}
