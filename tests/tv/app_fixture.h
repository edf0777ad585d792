// A small application on an 80x25 headless screen with a menu bar and status line like the program's.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tv/application.h"
#include "tv/desktop.h"
#include "tv/headless_driver.h"
#include "tv/menus.h"
#include "tv/statusline.h"
#include "tv/window.h"

// Command numbers for the test menus and status line. cmBigThing appears in no menu here.
enum : uint16_t { cmOpenThing = 210, cmSaveThing = 80, cmAboutThing = 212, cmBigThing = 1001 };

class TestApp : public TApplication {
public:
    // Hands TProgInit the three factories that build the status line, menu bar and desktop.
    TestApp() : TProgInit(&TestApp::initStatusLine, &TestApp::initMenuBar, &TProgram::initDeskTop) {}

    // The menu bar takes the top row of the given rectangle.
    static TMenuBar* initMenuBar(TRect r) {
        r.b.y = r.a.y + 1;
        return new TMenuBar(r, *new TSubMenu("~\xF0~", kbAltSpace) +
                                   *new TMenuItem("~A~bout... ", cmAboutThing, kbNoKey, hcNoContext) +
                                   *new TSubMenu("~F~ile", kbAltF) +
                                   *new TMenuItem("~O~pen", cmOpenThing, kbF3, hcNoContext, "F3") +
                                   *new TMenuItem("~S~ave", cmSaveThing, kbF2, hcNoContext, "F2") +
                                   newLine() +
                                   *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt-X") +
                                   *new TSubMenu("~W~indow", kbAltW) +
                                   *new TMenuItem("~N~ext", cmNext, kbF6, hcNoContext, "F6") +
                                   *new TMenuItem("~Z~oom", cmZoom, kbF5, hcNoContext, "F5"));
    }
    // The status line takes the bottom row. The status range 0 to 0xFFFF covers every help
    // context.
    static TStatusLine* initStatusLine(TRect r) {
        r.a.y = r.b.y - 1;
        return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                      *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                                      *new TStatusItem("~F2~ Save", kbF2, cmSaveThing) +
                                      *new TStatusItem("~F10~ Menu", kbF10, cmMenu) +
                                      *new TStatusItem("~Alt-F3~ Close", kbAltF3, cmClose));
    }

    // Every command is recorded before the base class handles it, then cleared so it goes no
    // further once handled.
    void handleEvent(TEvent& event) override {
        bool isCommand = event.what == evCommand;
        if (isCommand) commands.push_back(event.message.command);
        TApplication::handleEvent(event);
        if (isCommand) clearEvent(event);
    }

    std::vector<uint16_t> commands; // every command that reached the application
};

class AppTest : public ::testing::Test {
protected:
    // The command set is shared by all views, so it is saved before the application can change it.
    // One pump lets startup events settle.
    void SetUp() override {
        TView::getCommands(savedCommands);
        app = std::make_unique<TestApp>();
        run();
    }
    // The application is destroyed before the saved command set is restored, and the changed flag
    // is cleared for the next test.
    void TearDown() override {
        app.reset();
        TView::setCommands(savedCommands);
        TView::commandSetChanged = false;
    }
    void run() { driver.pump(*app); }
    // Posts one key and pumps until the application has handled it.
    void key(uint16_t code) {
        driver.postKey(code);
        run();
    }
    // Inserts a window into the application and pumps once, so the window is on the desktop before
    // it is returned.
    TWindow* openWindow(const TRect& r, const char* title, int16_t number) {
        auto* w = new TWindow(r, title, number);
        app->insertWindow(w);
        run();
        return w;
    }

    HeadlessDriver driver{80, 25};
    std::unique_ptr<TestApp> app;
    TCommandSet savedCommands;
};
