// Database files on disk: saving with a safe replace, loading, and looking up one identifier.
#pragma once

#include "xref/listing.h"
#include "xref/model.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes the database to a temporary file beside `path` and renames it over `path` only when every
// write succeeded. On any failure shows "Unable to Save the file", leaves `path` as it was and
// returns false.
bool saveDatabaseFile(const XrefDatabase& database, const std::string& path);

// Loads `path` into the empty, current `database`. Shows "Unable to Open the file." when the file
// cannot be opened; otherwise as XrefDatabase::load.
bool loadDatabaseFile(XrefDatabase& database, const std::string& path);

// The references of one identifier, read from a database file through its offset table without
// reading the whole file.
struct IdentifierLookup {
    // False after a message: the file could not be opened or is damaged.
    bool readable = false;
    // The references in stored order; none when the name is not in the database.
    std::optional<std::vector<ReferencePlace>> places;
};
IdentifierLookup findIdentifier(const std::string& path, std::string_view name);

// True when the database fits the compact layout (every count, file index and line up to 65535,
// stamps in 32 bits, offsets in 32 bits).
bool fitsCompactLayout(const XrefDatabase& database);

// Test seam: the nth write of database bytes from now on fails (1 = the next one); 0 turns it off.
void failDatabaseWriteForTesting(int n);
