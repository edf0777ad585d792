// Shared pieces of the viewer tests: source files in a private directory recorded as a scan records
// them, and a root group on the headless screen.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tv/group.h"
#include "tv/screen.h"
#include "tv/screen_driver.h"
#include "xref/model.h"

namespace viewertest {

// A directory of its own for each fixture, removed with it.
class TempDir {
public:
    TempDir() {
        static int made = 0;
        path = std::filesystem::temp_directory_path() /
               ("brevant-viewer-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const std::string& text) const {
        std::string file = (path / name).string();
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    std::filesystem::path path;
};

// Registers `path` in `database` as a scan of `text` leaves it: each newline's line start recorded
// `deliveries` times, as the scanner delivers most newlines more than once.
inline SourceFileEntry* recordSource(XrefDatabase& database, const std::string& path, const std::string& text,
                                     int deliveries = 2) {
    SourceFileEntry* entry = database.addFile(path, 1);
    std::uint32_t line = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        for (int d = 0; d < deliveries; ++d)
            entry->addLineStart(line, static_cast<std::uint32_t>(i + 1));
        ++line;
    }
    return entry;
}

inline std::string numberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

// The top of the view tree, mapping palette index i to attribute i.
class Root : public TGroup {
public:
    Root() : TGroup(TRect(0, 0, 120, 30)) {
        state |= sfActive | sfSelected | sfFocused;
        setState(sfExposed, true);
    }
    TPalette& getPalette() const override {
        static TPalette palette = [] {
            std::string entries;
            for (int i = 1; i < 64; ++i)
                entries.push_back(static_cast<char>(i));
            return TPalette(entries);
        }();
        return palette;
    }
    void getEvent(TEvent& event) override {
        if (!TScreen::driver || !TScreen::driver->pollEvent(event, 0)) event.what = evNothing;
    }
};

} // namespace viewertest
