// TProgram: the root group on the screen with desktop, menu bar and status line, and the event loop.
#pragma once

#include <cstdint>
#include <memory>

#include "tv/group.h"

class TStatusLine;
class TMenuBar;
class TDeskTop;
class TWindow;
class TDialog;
class ScreenDriver;

enum : uint8_t { apColor = 0, apBlackWhite = 1, apMonochrome = 2 };

// The three creation functions a program passes to make its status line, menu bar and desktop; a null one
// takes TProgram's own.
class TProgInit {
public:
    TProgInit(TStatusLine* (*cStatusLine)(TRect) = nullptr, TMenuBar* (*cMenuBar)(TRect) = nullptr,
              TDeskTop* (*cDeskTop)(TRect) = nullptr)
        : createStatusLine(cStatusLine), createMenuBar(cMenuBar), createDeskTop(cDeskTop) {}

protected:
    TStatusLine* (*createStatusLine)(TRect);
    TMenuBar* (*createMenuBar)(TRect);
    TDeskTop* (*createDeskTop)(TRect);
};

// Makes sure a screen driver exists before the program sizes itself: without one installed (tests install
// a HeadlessDriver) the program takes the terminal with an NcursesDriver.
class TScreenInit {
public:
    TScreenInit();
    ~TScreenInit();

private:
    std::unique_ptr<ScreenDriver> ownDriver;
};

class TProgram : private TScreenInit, public TGroup, public virtual TProgInit {
public:
    TProgram();
    ~TProgram() override;

    virtual bool canMoveFocus();
    // Runs a dialog modally in the desktop after validView; with data, fills it before and reads it back
    // after an ending other than cmCancel. Destroys the dialog; returns its ending (cmCancel if refused).
    virtual uint16_t executeDialog(TDialog* p, void* data = nullptr);
    void getEvent(TEvent& event) override;
    void putEvent(TEvent& event) override;
    TPalette& getPalette() const override;
    // Lays the program out on a new screen size; the desktop keeps the margins it was created with (the
    // rows of the menu bar and the status line), also after a screen too small to hold it.
    void changeBounds(const TRect& bounds) override;
    void handleEvent(TEvent& event) override;
    // Called whenever the event loop finds no event waiting.
    virtual void idle();
    virtual void outOfMemory();
    // Inserts a window into the desktop after validView; null when refused.
    TWindow* insertWindow(TWindow* p);
    // Sets the screen mode (smFont8x8 toggles the full terminal height) and lays everything out again.
    void setScreenMode(uint16_t mode);
    // p when it may be used; else destroys it and returns null (after outOfMemory when memory is low).
    TView* validView(TView* p);
    virtual void run();
    void shutDown() override;
    // True when the memory reserve is spent; a test may override it.
    virtual bool lowMemory();

    static TStatusLine* initStatusLine(TRect r);
    static TMenuBar* initMenuBar(TRect r);
    static TDeskTop* initDeskTop(TRect r);

    static TProgram* application;
    static TStatusLine* statusLine;
    static TMenuBar* menuBar;
    static TDeskTop* deskTop;
    static uint8_t appPalette;

    // How long the loop waits for input before it idles, in milliseconds.
    static int eventTimeoutMs;

protected:
    void initScreen();
    // Shows the screen: places the terminal cursor at the focused view's cursor and flushes.
    void flushScreen();

private:
    TEvent pending;
    // The desktop's distance from the top-left and bottom-right corners.
    TPoint deskTopLeadingMargin;
    TPoint deskTopTrailingMargin;
};

// A program-wide pointer to the running program, desktop, menu bar and status line.
inline TProgram*& application = TProgram::application;
inline TDeskTop*& deskTop = TProgram::deskTop;
inline TMenuBar*& menuBar = TProgram::menuBar;
inline TStatusLine*& statusLine = TProgram::statusLine;
