// The whole application on an in-memory screen, with the error boxes recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services.h"
#include "app/xref_app.h"
#include "browser/browser_window.h"
#include "tv/desktop.h"
#include "tv/headless_driver.h"
#include "tv/history_store.h"
#include "xref/model.h"

// A headless screen that lets a test look at what each flush shows, as while a scan or load runs.
class SnapshotDriver : public HeadlessDriver {
public:
    using HeadlessDriver::HeadlessDriver;
    void flush(const TScreenBuffer& screen) override {
        HeadlessDriver::flush(screen);
        if (onFlush) onFlush();
    }
    std::function<void()> onFlush;
};

// The application with a switch for the framework's low-memory check, so that refused dialogs can be tested.
class TestApp : public XrefApp {
public:
    // The most derived class initialises the virtual base that carries the creation functions.
    TestApp() : TProgInit(&XrefApp::initStatusLine, &XrefApp::initMenuBar, &TProgram::initDeskTop) {}
    bool lowMemory() override { return memoryLow || XrefApp::lowMemory(); }
    bool memoryLow = false;
};

class AppTest : public ::testing::Test {
protected:
    explicit AppTest(int cols = 80, int rows = 25) : driver(cols, rows) {
        // The program-wide state a fresh process starts with.
        lastWindowNumber = 0;
        diagnosticMode = false;
        TCommandSet fresh; // all enabled but the window commands, which wait for a window
        for (int cmd = 0; cmd < 256; ++cmd)
            fresh += cmd;
        for (int cmd : {cmClose, cmZoom, cmResize, cmNext, cmPrev})
            fresh -= cmd;
        TView::setCommands(fresh);
        clearHistory();
        setFreeHeapOverride(std::int64_t{1} << 30);
        app = std::make_unique<TestApp>();
        drawBanner(12);
        recordErrors();
    }
    ~AppTest() override {
        app.reset();
        setErrorReporter({});
        setFreeHeapOverride(std::nullopt);
        diagnosticMode = false;
    }

    // Error boxes become entries of `errors`; the box itself is tested apart.
    void recordErrors() {
        setErrorReporter([this](std::string_view text) { errors.emplace_back(text); });
    }

    void run() { driver.pump(*app); }
    void command(std::uint16_t cmd) {
        driver.postCommand(cmd);
        run();
    }
    std::string row(int y) const { return driver.rowText(y); }
    std::string text(int x, int y, int count) const { return driver.text(x, y, count); }

    // The database windows on the desktop, front first.
    std::vector<BrowserWindow*> windows() const {
        std::vector<BrowserWindow*> found;
        deskTop->forEach([&](TView* view) {
            if (auto* window = dynamic_cast<BrowserWindow*>(view)) found.push_back(window);
        });
        return found;
    }

    // True when some flush during `action` showed every part, in order, on one screen.
    template <class Action> bool screenShows(const std::vector<std::string>& parts, Action action) {
        bool shown = false;
        driver.onFlush = [&] { shown = shown || holdsInOrder(driver.screenText(), parts); };
        action();
        driver.onFlush = nullptr;
        return shown;
    }
    static bool holdsInOrder(const std::string& text, const std::vector<std::string>& parts) {
        std::size_t at = 0;
        for (const std::string& part : parts) {
            at = text.find(part, at);
            if (at == std::string::npos) return false;
            at += part.size();
        }
        return true;
    }

    static std::string fixture(const std::string& name) { return std::string(BREVANT_FIXTURES) + "/" + name; }
    static std::string example(const std::string& name) { return std::string(BREVANT_EXAMPLES) + "/" + name; }

    SnapshotDriver driver;
    std::unique_ptr<TestApp> app;
    std::vector<std::string> errors;
};
