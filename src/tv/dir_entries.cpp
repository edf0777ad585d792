// Directory listings for the file dialogs.
#include "tv/dir_entries.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fnmatch.h>

namespace fs = std::filesystem;

bool matchesWildcard(std::string_view name, std::string_view wildcard) {
    // "*.*" becomes "*" because fnmatch would otherwise require a dot and miss names without one.
    std::string pattern(wildcard == "*.*" ? "*" : wildcard);
    std::string subject(name);
    // With FNM_PERIOD a leading dot must be matched literally, so "*" does not match ".profile".
    return fnmatch(pattern.c_str(), subject.c_str(), FNM_PERIOD) == 0;
}

std::vector<DirEntry> readDirectory(const std::string& dir, std::string_view wildcard) {
    std::vector<DirEntry> dirs, files;
    const bool showHidden = !wildcard.empty() && wildcard.front() == '.';
    std::error_code error;
    // An error opening or advancing the iterator just ends the loop, keeping the entries already
    // collected.
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.front() == '.' && !showHidden) continue;
        std::error_code statError;
        if (it->is_directory(statError))
            dirs.push_back({std::move(name), true});
        else if (it->is_regular_file(statError) && matchesWildcard(name, wildcard))
            files.push_back({std::move(name), false});
    }
    auto byName = [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; };
    std::sort(dirs.begin(), dirs.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<DirEntry> entries;
    entries.reserve(dirs.size() + files.size() + 1);
    // The path is compared after normalising, so "/." is also treated as the root and gets no
    // "..".
    if (fs::path(dir).lexically_normal() != fs::path("/")) entries.push_back({"..", true});
    entries.insert(entries.end(), dirs.begin(), dirs.end());
    entries.insert(entries.end(), files.begin(), files.end());
    return entries;
}

std::string fullPath(const std::string& base, std::string_view text) {
    fs::path path;
    if (text == "~" || text.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        // For "~" alone the substring starts at 1 and is empty, giving $HOME. For "~/docs" it
        // starts at 2, giving $HOME/docs.
        path = fs::path(home ? home : "/") / std::string(text.substr(std::min<std::size_t>(2, text.size())));
    } else {
        path = fs::path(text);
    }
    if (path.is_relative()) path = fs::path(base) / path;
    std::string result = path.lexically_normal().string();
    // lexically_normal can leave a trailing slash: "/tmp/x/.." normalises to "/tmp/", which this
    // loop trims to "/tmp".
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result.empty() ? "/" : result;
}
