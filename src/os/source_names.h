// Turns command-line source arguments into source file names: wildcards that reached the program
// unexpanded, directories that stand for every C and C++ source below them, and lists of names.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// True when `text` holds a wildcard character, "*" or "?": the one rule for names typed on the command line
// and in the file dialogs.
bool holdsWildcard(std::string_view text);

// Regular files matching the pattern, hidden files left out, sorted; the pattern itself when none match.
std::vector<std::string> expandWildcard(const std::string& pattern);

// True for the endings of C and C++ sources and headers, in any letter case.
bool isSourceName(const std::string& name);

// Every source below `directory`, in sorted path order; hidden entries skipped, links to directories
// not followed. Each name is the directory argument joined with the path below it.
std::vector<std::string> sourcesBelow(const std::string& directory);

bool isDirectory(const std::string& path);

// One name per line; blank lines skipped; a trailing CR dropped.
std::vector<std::string> readNameList(std::istream& in);

// The source names that one source argument stands for: a wildcard's matches, every source below a
// directory (the directory itself when it holds none, so that it is reported as a file that cannot be
// opened), or the argument as it is.
std::vector<std::string> sourceNamesFor(const std::string& argument);

// The names listed in the file `listPath` ("-" for standard input); nothing when it cannot be read.
std::optional<std::vector<std::string>> readNameListFile(const std::string& listPath);

} // namespace os
