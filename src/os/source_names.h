// Turns command-line source arguments into source file names: wildcards that reached the program
// unexpanded, directories that stand for every C and C++ source below them, and lists of names.
#pragma once

#include "os/failure.h"

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// Source names, and what stood in the way of finding some: each failure names its directory or list.
struct SourceNames {
    std::vector<std::string> names;
    std::vector<Failure> failures;
};

// True when `text` holds a wildcard character, "*" or "?": the one rule for names typed on the command line
// and in the file dialogs.
bool holdsWildcard(std::string_view text);

// Regular files matching the pattern, hidden files left out, sorted; the pattern itself when none match.
std::vector<std::string> expandWildcard(const std::string& pattern);

// True for the endings of C and C++ sources and headers, in any letter case.
bool isSourceName(const std::string& name);

// Every source below `directory`, in sorted path order; hidden entries skipped, links to directories
// not followed. Each name is the directory argument joined with the path below it. A directory that
// cannot be read is a failure; the walk goes on with the rest.
SourceNames sourcesBelow(const std::string& directory);

bool isDirectory(const std::string& path);

// One name per line; blank lines skipped; a trailing CR dropped.
std::vector<std::string> readNameList(std::istream& in);

// The source names that one source argument stands for: a wildcard's matches, every source below a
// directory (the directory itself when it holds none, so that it is reported as a file that cannot be
// opened), or the argument as it is.
SourceNames sourceNamesFor(const std::string& argument);

// The names listed in the file `listPath` ("-" for standard input), which may be a pipe. A list that
// cannot be read (a directory, a device) or that names no file is a failure.
SourceNames readNameListFile(const std::string& listPath);

} // namespace os
