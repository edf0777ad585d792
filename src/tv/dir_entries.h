// Directory listings for the file dialogs: what a directory holds, filtered by a wildcard and sorted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct DirEntry {
    std::string name;
    bool isDirectory = false;
};

// Subdirectories first (with ".." first of all unless dir is the root), then the regular files whose name
// matches the wildcard; each group in byte order. Names starting with "." are listed only when the wildcard
// itself starts with ".", as a shell would. The DOS pattern "*.*" matches every name, dot or not.
// A directory that cannot be read gives an empty list (plus "..").
std::vector<DirEntry> readDirectory(const std::string& dir, std::string_view wildcard);

bool matchesWildcard(std::string_view name, std::string_view wildcard);

// An absolute, lexically normal path for text, taken relative to base when it is not absolute;
// a leading "~/" stands for $HOME. Keeps no trailing slash except for the root.
std::string fullPath(const std::string& base, std::string_view text);
