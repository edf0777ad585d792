// Texts made from the model: the reference listing and the rows of the list panes.
#pragma once

#include "xref/model.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One reference resolved to the path of its file (as the listing prints it); line counted from 0.
struct ReferencePlace {
    std::string fileName;
    std::uint32_t line = 0;
    bool definition = false;
};

// Writes, for each reference in stored order, "File <path>:" and "<line + 1>      <name>", each line
// ended by '\n'; to a terminal with control bytes escaped, anywhere else byte for byte. Returns false,
// with errno telling why, when the stream did not take every byte.
bool writeReferenceListing(std::FILE* out, std::string_view name, const std::vector<ReferencePlace>& places);
// How a listing writes its places: as the reference listing above, or as grep -n does, one
// "<path>:<line + 1>:<text of the line>" line a place, the form editors' quickfix and grep modes read.
enum class ListingFormat { references, grep };
// The format of "--format=NAME" ("grep"); nothing for a name of none.
std::optional<ListingFormat> listingFormatNamed(std::string_view name);
// Writes the places of identifier `name` in `format`. The grep form reads each source file once, as it
// is now: a line it does not hold (or a file it cannot read) gives an empty text. Paths and texts have
// their control bytes but the tab shown as text (os::escapeControlBytes), wherever the listing goes; a text
// ends before its line end (\n or \r\n).
// Returns false when the stream did not take every byte.
bool writeListing(std::FILE* out, std::string_view name, const std::vector<ReferencePlace>& places,
                  ListingFormat format);

// The references of `token` resolved against `files` (an index with no file gives an empty path).
std::vector<ReferencePlace> placesOf(const SourceFileList& files, const TokenEntry& token);

// The identifier's name, and with `withCount` " : " and its reference count; at most maxLen characters.
std::string identifierText(const TokenEntry& token, bool withCount, std::size_t maxLen);
// "<base name> : <line + 1>" of the reference, resolved against `files` (an index with no file gives an
// empty base name); at most maxLen characters.
std::string referenceText(const SourceFileList& files, Reference reference, std::size_t maxLen);
// The row of a reference in a pane of a wider window: "<path as added> : <line + 1>" in at most `width`
// bytes (a UTF-8 name never shows wider than its bytes). A path too long gives up its left part to "...",
// so the line number, the base name and the nearest folders stay; when not even "...", one byte of the path
// and the line fit, the row is referenceText's.
std::string fittedReferenceText(const SourceFileList& files, Reference reference, std::size_t width);
