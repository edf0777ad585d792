// The reference listing and the pane texts.
#include "xref/listing.h"

#include "os/mapped_file.h"
#include "os/message_line.h"

#include <unistd.h>

#include <algorithm>
#include <unordered_map>

namespace {

// Cuts by bytes, not characters: a 10-byte text with maxLen 4 keeps its first 4 bytes, and a text
// no longer than maxLen comes back unchanged.
std::string cut(std::string text, std::size_t maxLen) {
    if (text.size() > maxLen) text.resize(maxLen);
    return text;
}

// Lines are stored from 0 and shown from 1, so a stored 0 gives " : 1". The value is widened to 64
// bits before the +1, so even the largest stored line cannot wrap back to 0.
std::string lineText(Reference reference) {
    return " : " + std::to_string(std::uint64_t{line(reference)} + 1);
}

// UTF-8 continuation bytes have the form 10xxxxxx. Masking the top two bits and comparing with
// 0x80 picks them out: 0xA9 & 0xC0 is 0x80, while 0x41 & 0xC0 is 0x40.
bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Control bytes shown as text (os::escapeControlBytes), but for the tab, which grep leaves as it is.
void appendEscaped(std::string& out, std::string_view text) {
    // Each pass escapes the part before the next tab, appends the tab raw, then drops everything
    // through the tab. So "a\tb" becomes escape("a") + '\t' + escape("b").
    for (std::size_t tab; (tab = text.find('\t')) != std::string_view::npos; text.remove_prefix(tab + 1))
        out += os::escapeControlBytes(text.substr(0, tab)) + '\t';
    out += os::escapeControlBytes(text);
}

// The text of each place's line, read from each file once.
std::vector<std::string> lineTexts(const std::vector<ReferencePlace>& places) {
    // Groups the indexes of `places` by file, so each file is mapped once. The string_view keys
    // point into the strings of `places`, which outlive the map.
    std::unordered_map<std::string_view, std::vector<std::size_t>> placesOfFile;
    for (std::size_t i = 0; i < places.size(); ++i)
        placesOfFile[places[i].fileName].push_back(i);
    // Texts start empty: a place whose file fails to open, or whose line the file lacks, keeps "".
    std::vector<std::string> texts(places.size());
    for (auto& [name, indexes] : placesOfFile) {
        os::MappedFile file;
        if (file.open(std::string(name)) != 0) continue;
        std::string_view content(reinterpret_cast<const char*>(file.bytes().data()), file.bytes().size());
        // Sorting by line lets a single forward walk reach every wanted line. The sort is stable,
        // so places on the same line keep their order, and each stored index still says where its
        // text belongs in `texts`.
        std::stable_sort(indexes.begin(), indexes.end(),
                         [&](std::size_t a, std::size_t b) { return places[a].line < places[b].line; });
        // One walk through the file, line by line, up to the last line asked for.
        std::uint32_t lineNumber = 0;
        std::size_t start = 0;
        for (std::size_t i : indexes) {
            // Moves forward to the wanted line by jumping past each '\n'. The walk stops early at
            // the end of the content.
            for (; lineNumber < places[i].line && start < content.size(); ++lineNumber) {
                std::size_t end = content.find('\n', start);
                start = end == std::string_view::npos ? content.size() : end + 1;
            }
            // Skipped when the file has fewer lines than asked for. Also skipped when the wanted
            // line is the empty tail after a final newline.
            if (lineNumber < places[i].line || start >= content.size()) continue;
            // When no '\n' follows, find gives npos and substr clamps the count, so a last line
            // without a newline runs to the end of the content.
            std::string_view text = content.substr(start, content.find('\n', start) - start);
            // Drops the '\r' of a \r\n line end.
            if (text.ends_with('\r')) text.remove_suffix(1);
            texts[i] = text;
        }
    }
    return texts;
}

// The flush pushes buffered bytes out, so their write errors show now. ferror also catches an
// error set by an earlier write. Any of these three failures makes the result false.
bool writeText(std::FILE* out, const std::string& text) {
    bool complete = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fflush(out) == 0 && complete && !std::ferror(out);
}

} // namespace

// Only "grep" is named; the reference form is the default and has no name here.
std::optional<ListingFormat> listingFormatNamed(std::string_view name) {
    if (name == "grep") return ListingFormat::grep;
    return std::nullopt;
}

bool writeListing(std::FILE* out, std::string_view name, const std::vector<ReferencePlace>& places,
                  ListingFormat format) {
    // Any format other than references is written in the grep form.
    if (format == ListingFormat::references) return writeReferenceListing(out, name, places);
    std::vector<std::string> texts = lineTexts(places);
    std::string text;
    for (std::size_t i = 0; i < places.size(); ++i) {
        appendEscaped(text, places[i].fileName);
        text += ':';
        text += std::to_string(std::uint64_t{places[i].line} + 1);
        text += ':';
        appendEscaped(text, texts[i]);
        text += '\n';
    }
    return writeText(out, text);
}

bool writeReferenceListing(std::FILE* out, std::string_view name, const std::vector<ReferencePlace>& places) {
    // Names from a database never reach a terminal raw; a file or a pipe gets the bytes as they are.
    const bool toTerminal = ::isatty(::fileno(out)) == 1;
    auto shown = [&](std::string_view bytes) {
        return toTerminal ? os::escapeControlBytes(bytes) : std::string(bytes);
    };
    // The name is the same on every row, so it is escaped once, outside the loop.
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
    return writeText(out, text);
}

std::vector<ReferencePlace> placesOf(const SourceFileList& files, const TokenEntry& token) {
    std::vector<ReferencePlace> places;
    places.reserve(token.occurrences.getCount());
    for (Reference r : token.occurrences.values()) {
        const SourceFileEntry* file = files.find(fileIndex(r));
        // A file index missing from `files` still yields a place, with an empty path.
        places.push_back({file ? file->name : "", line(r), isDefinition(r)});
    }
    return places;
}

std::string identifierText(const TokenEntry& token, bool withCount, std::size_t maxLen) {
    std::string text = token.name;
    // The count is added before the cut, so a short maxLen can drop part or all of it.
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
    // Whole path and line when they fit. Example: "src/xref/listing.cpp" (20 bytes) with " : 12"
    // (5 bytes) fits a width of 25.
    if (path.size() + line.size() <= width) return std::string(path) + line;
    // Here 9 is the least width that holds "...", one path byte and " : 12".
    if (width < cutMark.size() + 1 + line.size()) return referenceText(files, reference, width);
    // With width 20 for the same path: start = 20 - (20 - 3 - 5) = 8.
    std::size_t start = path.size() - (width - cutMark.size() - line.size());
    // The kept part begins with a whole character, never with the tail of a cut one.
    while (start + 1 < path.size() && isUtf8Continuation(path[start]))
        ++start;
    // With start 8 this gives ".../listing.cpp : 12", exactly 20 bytes. Moving the start past
    // continuation bytes can only shorten the row.
    return std::string(cutMark) + std::string(path.substr(start)) + line;
}
