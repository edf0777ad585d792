// Texts made from the model: the reference listing on standard output and the rows of the list panes.
#pragma once

#include "xref/model.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// One reference resolved to the path of its file (as the listing prints it); line counted from 0.
struct ReferencePlace {
    std::string fileName;
    std::uint32_t line = 0;
};

// Writes, for each reference in stored order, "File <path>:" and "<line + 1>      <name>", each line
// ended by '\n'. Returns false when the stream did not take every byte.
bool writeReferenceListing(std::FILE* out, std::string_view name, const std::vector<ReferencePlace>& places);
// The references of `token` resolved against currentFileList (an index with no file gives an empty path).
std::vector<ReferencePlace> placesOf(const TokenEntry& token);
// The listing of `token` on standard output.
bool writeReferenceListing(const TokenEntry& token);

// The identifier at `index`: its name, and with diagnosticMode " : " and its reference count; at most
// maxLen characters and a NUL in dest (which holds maxLen + 1 bytes).
void identifierText(const XrefDatabase& database, char* dest, ccIndex index, std::size_t maxLen);
// The reference at `index`: "<base name> : <line + 1>", resolved against currentFileList; at most maxLen
// characters and a NUL in dest.
void referenceText(const ValueCollection<Reference>& references, char* dest, std::uint32_t index,
                   std::size_t maxLen);
