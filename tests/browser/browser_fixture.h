// Database windows on a screen in memory, with sources written to a temporary folder and scanned in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/browser_window.h"
#include "browser/history_list_box.h"
#include "browser/identifier_list_box.h"
#include "browser/reference_list_box.h"
#include "browser/test_window_host.h"
#include "tv/group.h"
#include "tv/identity_palette_group.h"
#include "tv/headless_driver.h"
#include "tv/screen.h"
#include "viewer/file_viewer.h"
#include "xref/scan_driver.h"

// Stands where the desktop stands: below the menu bar, above the status line.
class TestDesk : public IdentityPaletteGroup {
public:
    using IdentityPaletteGroup::IdentityPaletteGroup;
};

class BrowserTest : public ::testing::Test {
protected:
    explicit BrowserTest(int columns = 80, int rows = 25)
        : driver(columns, rows), desk(TRect(0, 1, columns, rows - 1)) {
        folder = std::filesystem::temp_directory_path() /
                 ("browser_test_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    ~BrowserTest() override {
        desk.shutDown();
        std::filesystem::remove_all(folder);
    }

    std::string writeSource(const std::string& name, const std::string& text) {
        const auto path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A window as the file commands make one: in front, focused, the sources scanned into it, then
    // cmDatabaseChanged sent to the desktop.
    BrowserWindow* openWindow(const std::vector<std::string>& sources = {}) {
        auto* window = new BrowserWindow(TRect(0, 0, 80, 23), "Xref Data Base", ++lastNumber, host);
        desk.insert(window);
        window->select();
        for (const auto& source : sources)
            scan(*window, source);
        message(&desk, evCommand, cmDatabaseChanged, nullptr);
        desk.redraw();
        return window;
    }

    // Scans a source into the window's database; a failure's message lands in the host's errors.
    void scan(BrowserWindow& window, const std::string& source) {
        if (auto failure = scanSourceFile(window.database, source, {nullptr, &host.gauge}))
            host.errors.push_back(failure->message);
    }

    void key(uint16_t keyCode) {
        driver.postKey(keyCode);
        driver.pump(desk);
    }
    void typeText(std::string_view text) {
        driver.postText(text);
        driver.pump(desk);
    }
    void press(TView& view, int x, int y, uint8_t buttons) {
        driver.postMouse(evMouseDown, view.makeGlobal({x, y}), buttons);
        driver.postMouse(evMouseUp, view.makeGlobal({x, y}), 0);
        driver.pump(desk);
    }

    // Row texts of a list pane, from getText (what the rows show before the column cuts them).
    static std::vector<std::string> rows(TListViewer& pane) {
        std::vector<std::string> texts;
        for (ccIndex i = 0; i < pane.range; ++i)
            texts.push_back(pane.getText(i, 200));
        return texts;
    }
    static std::string focusedText(TListViewer& pane) { return pane.getText(pane.focused, 200); }

    TestWindowHost host;
    HeadlessDriver driver;
    TestDesk desk;
    std::filesystem::path folder;
    std::vector<std::string>& errors = host.errors;
    int16_t lastNumber = 0;
};
