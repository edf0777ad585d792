// The whole application on an in-memory screen, with the error boxes recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/xref_app.h"
#include "browser/browser_window.h"
#include "os/fake_clock.h"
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

// The application with a switch for the framework's low-memory check, so that refused dialogs can be
// tested, and its error boxes recorded instead of shown (the box itself is tested apart).
class TestApp : public XrefApp {
public:
    // The most derived class initialises the virtual base that carries the creation functions.
    TestApp() : TProgInit(&XrefApp::initStatusLine, &XrefApp::initMenuBar, &TProgram::initDeskTop) {}
    bool lowMemory() override { return memoryLow || XrefApp::lowMemory(); }
    void errorBox(std::string_view text) override {
        if (echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        if (recorded)
            recorded->emplace_back(text);
        else
            XrefApp::errorBox(text);
    }
    void noticeBox(std::string_view text) override {
        if (recorded)
            recorded->emplace_back(text);
        else
            XrefApp::noticeBox(text);
    }
    bool memoryLow = false;
    // Where error boxes and notices go instead of the screen; null shows them.
    std::vector<std::string>* recorded = nullptr;
    // Also writes them to standard error, for a test of a process that ends.
    bool echo = false;
};

class AppTest : public ::testing::Test {
protected:
    explicit AppTest(int cols = 80, int rows = 25) : driver(cols, rows) {
        // The framework's command set a fresh process starts with.
        TCommandSet fresh; // all enabled but the window commands, which wait for a window
        for (int cmd = 0; cmd < 256; ++cmd)
            fresh += cmd;
        for (int cmd : {cmClose, cmZoom, cmResize, cmNext, cmPrev})
            fresh -= cmd;
        TView::setCommands(fresh);
        clearHistory();
        app = std::make_unique<TestApp>();
        app->recorded = &errors;
        // Scans and loads get no frames unless a test moves the clock.
        app->setClock(clock);
        setFreeMemory(std::int64_t{1} << 30);
        app->drawBanner(12);
    }
    ~AppTest() override { app.reset(); }

    // Fixes the application's free-memory figure and takes it, as its idle passes do.
    void setFreeMemory(std::int64_t figure) {
        app->memory().fix(figure);
        app->heapView->update();
    }
    BrowserWindow* currentWindow() const { return app->currentWindow(); }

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

    std::vector<std::string> errors;
    FakeClock clock;
    SnapshotDriver driver;
    std::unique_ptr<TestApp> app;
};
