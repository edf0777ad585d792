// glob(3) for wildcards and a sorted directory walk for source trees.
#include "os/source_names.h"

#include "os/input_file.h"

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string_view>

namespace os {

// Only '*' and '?' count, so a name that holds only brackets is taken literally rather than handed
// to glob.
bool holdsWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// stat follows links, so a symbolic link to a directory counts as a directory.
bool isDirectory(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

namespace {

bool isRegularFile(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::vector<std::string> expandWildcard(const std::string& pattern) {
    std::vector<std::string> names;
    glob_t found{};
    // Without GLOB_PERIOD, hidden files are not matched by a leading wildcard; glob sorts its result.
    if (::glob(pattern.c_str(), 0, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            std::string name = found.gl_pathv[i];
            // Matches that are directories, FIFOs or devices are dropped, so that only regular
            // files are returned.
            if (isRegularFile(name)) names.push_back(std::move(name));
        }
    }
    ::globfree(&found);
    // When nothing matches, or glob fails, the pattern itself comes back as the one name, never an
    // empty list.
    if (names.empty()) names.push_back(pattern);
    return names;
}

bool isSourceName(const std::string& name) {
    static constexpr std::array<std::string_view, 9> endings = {".c",  ".h",   ".cc",  ".cpp", ".cxx",
                                                                ".hh", ".hpp", ".hxx", ".inl"};
    auto dot = name.rfind('.');
    // The last dot must lie after the last slash: in "lib.d/Makefile" the dot belongs to a
    // directory, so the name is refused.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
    std::string ending = name.substr(dot);
    // The ending is compared in lower case, so "Main.CPP" is accepted.
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(endings.begin(), endings.end(), ending) != endings.end();
}

namespace {

void collectSources(const std::string& directory, SourceNames& found) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Keyed by the leaf with a '/' after directories, so that the walk yields whole paths in sorted order.
    std::vector<std::pair<std::string, bool>> entries; // key, is a directory
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string leaf = entry->path().filename().string();
        // Hidden entries are skipped, and with them "." and "..".
        if (leaf.empty() || leaf[0] == '.') continue;
        std::error_code statusError;
        // symlink_status does not follow links, so a link to a directory is never descended into;
        // the is_regular_file test below does follow links, so a link to a source file is still
        // listed.
        auto status = entry->symlink_status(statusError);
        if (statusError) continue;
        if (fs::is_directory(status)) {
            // The trailing '/' sorts a subdirectory where its paths belong: '.' sorts before '/',
            // so "a.c" precedes "a/", giving "d/a.c" before "d/a/x.c", and "a-b.c" precedes both.
            entries.emplace_back(leaf + '/', true);
        } else if (isSourceName(leaf) && entry->is_regular_file(statusError)) {
            entries.emplace_back(leaf, false);
        }
    }
    // A read error partway through keeps the entries gathered so far; the failure is recorded and
    // the walk goes on.
    if (error)
        found.failures.push_back(failureNaming("Unable to read directory %s", directory, error.value()));
    std::sort(entries.begin(), entries.end());
    std::string prefix = directory;
    // A directory given as "src/" is not doubled: "src/" + "x.c" gives "src/x.c".
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    for (const auto& [key, isDirectory] : entries) {
        if (isDirectory) {
            collectSources(prefix + key.substr(0, key.size() - 1), found);
        } else {
            found.names.push_back(prefix + key);
        }
    }
}

} // namespace

SourceNames sourcesBelow(const std::string& directory) {
    SourceNames found;
    collectSources(directory, found);
    return found;
}

std::vector<std::string> readNameList(std::istream& in) {
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        // Stripping the carriage return lets lists with CRLF line ends work; blank lines are
        // skipped and other spaces are kept in the name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.push_back(line);
    }
    return names;
}

SourceNames sourceNamesFor(const std::string& argument) {
    if (holdsWildcard(argument)) return {expandWildcard(argument), {}};
    if (isDirectory(argument)) {
        SourceNames found = sourcesBelow(argument);
        // A directory holding no source and giving no failure falls through, and the argument
        // itself is returned as the one name.
        if (!found.names.empty() || !found.failures.empty()) return found;
    }
    return {{argument}, {}};
}

SourceNames readNameListFile(const std::string& listPath) {
    SourceNames listed;
    int error = 0;
    // The name "-" reads the list from standard input through std::cin instead of opening a file.
    if (listPath == "-") {
        listed.names = readNameList(std::cin);
    } else if (InputFile list = openInputFile(listPath, InputKinds::regularFilesAndPipes); list.error != 0) {
        error = list.error;
    } else if (std::vector<std::uint8_t> bytes; !readToEnd(list.descriptor.get(), bytes)) {
        // errno is taken right after readToEnd fails, before any other call can change it.
        error = errno;
    } else {
        std::istringstream text(std::string(bytes.begin(), bytes.end()));
        listed.names = readNameList(text);
    }
    if (error != 0)
        listed.failures.push_back(failureNaming("Unable to read the file list %s", listPath, error));
    else if (listed.names.empty())
        listed.failures.push_back(failureNaming("The file list %s names no file", listPath));
    return listed;
}

} // namespace os
