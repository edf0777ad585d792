// A host for database windows in tests: it records what a program would show and act on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_window.h"
#include "browser/window_host.h"
#include "viewer/file_viewer.h"

// Stands in for the program that hosts database windows, keeping each callback's input in a public
// field a test can read: the focused window, a count of closings, error texts, the top line, the
// exit-out-ref window and "path:line" editor requests. windowClosing clears current only when the
// closing window is the focused one. The constructor calls fix with 1 << 30 and then refresh on
// the gauge that memory() returns.
class TestWindowHost : public WindowHost {
public:
    TestWindowHost() {
        gauge.fix(std::int64_t{1} << 30);
        gauge.refresh();
    }

    void windowFocused(BrowserWindow& window) override { current = &window; }
    void windowClosing(BrowserWindow& window) override {
        if (current == &window) current = nullptr;
        ++closed;
    }
    void showError(std::string_view text) override { errors.emplace_back(text); }
    void showTopLineText(std::string_view text) override { topLine = text; }
    bool diagnosticMode() const override { return diagnostic; }
    os::FreeMemoryGauge& memory() override { return gauge; }
    HelpMode& helpMode() override { return help; }
    void exitOutRef(BrowserWindow& window) override { outRefWindow = &window; }
    void openInEditor(BrowserWindow&, const std::string& path, std::uint32_t line) override {
        edited.push_back(path + ":" + std::to_string(line));
    }

    BrowserWindow* current = nullptr;
    int closed = 0;
    std::vector<std::string> errors;
    std::string topLine;
    bool diagnostic = false;
    os::FreeMemoryGauge gauge;
    HelpMode help;
    BrowserWindow* outRefWindow = nullptr;
    std::vector<std::string> edited; // "path:line" of each place opened in the editor
};
