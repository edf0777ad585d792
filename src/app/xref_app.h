// The application object: menu bar, status line, command dispatch, the file commands and their dialogs,
// the two top-line views, and what the database windows share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_commands.h"
#include "app/heap_view.h"
#include "browser/window_host.h"
#include "os/free_memory.h"
#include "tv/application.h"
#include "viewer/file_viewer.h"

class BrowserWindow;
class TMenuBar;
class TStatusLine;

class XrefApp : public TApplication, public WindowHost {
public:
    // Brings up the screen on the driver installed in TScreen and places heapView and bannerView.
    XrefApp();
    ~XrefApp() override;

    void handleEvent(TEvent& event) override;
    // A new screen size (terminal resize or VGA mode) lays the program out again; the top-line views
    // follow it.
    void changeBounds(const TRect& bounds) override;
    void idle() override;
    void outOfMemory() override;

    static TMenuBar* initMenuBar(TRect r);
    static TStatusLine* initStatusLine(TRect r);

    void showAbout();
    // Flips the full-height bit of the screen mode, moves heapView to the new corner, redraws the banner.
    void toggleVideoMode();

    // The file commands. Each runs to its end inside the command that started it.
    // A new window numbered lastWindowNumber + 1, in front of the others and current; null when refused.
    BrowserWindow* newWindow();
    // Loads a database file into a new window behind a LoadProgressDialog.
    void openDatabaseFile(const std::string& name);
    void openDatabaseDialog();
    // Scans one source file into the current database behind a ScanProgressDialog; nothing without a
    // current window.
    void addSourceFile(const std::string& name);
    void addSourceDialog();
    // With no current window nothing is asked and nothing stored.
    void saveFile(bool askName);
    void changeDir();

    // The command line's work (arguments after the program name), done before the event loop: "-md",
    // "-x NAME", "--files-from LIST", source names and directories. Wildcards are expanded first.
    void processArguments(const std::vector<std::string>& arguments);
    // Everything before the event loop: the banner, the arguments' work, and About when there are none.
    void startUp(const std::vector<std::string>& arguments);

    // Writes the banner text at column 10 of bannerView in the given palette index (12 at start-up).
    void drawBanner(std::uint8_t color);
    // Writes text at column 0 of bannerView in palette index 1 (the identifier counts of -md and Alt-D),
    // after blanking columns 0 to 9 so a shorter count leaves no digits of a longer one; lost at the next
    // redraw of the top line.
    void writeTopLineText(std::string_view text);

    // Every failure the screen shows goes through here: an error box with one OK button.
    virtual void errorBox(std::string_view text);
    // Shows "Out of memory", gives the terminal back and ends the program with exit code 1.
    [[noreturn]] void outOfMemoryExit();

    // The window that last received the focus; null at start and after that window is closed.
    BrowserWindow* currentWindow() const { return current_; }
    // The number given to the most recently created database window; never decreases.
    std::uint32_t lastWindowNumber() const { return lastWindowNumber_; }
    // Set by "-md".
    bool diagnosticMode() const override { return diagnosticMode_; }
    os::FreeMemoryGauge& memory() override { return memory_; }
    HelpMode& helpMode() override { return helpMode_; }

    HeapView* heapView = nullptr;
    TView* bannerView = nullptr;

protected:
    // WindowHost
    void windowFocused(BrowserWindow& window) override;
    void windowClosing(BrowserWindow& window) override;
    void showError(std::string_view text) override { errorBox(text); }
    void showTopLineText(std::string_view text) override { writeTopLineText(text); }
    void exitOutRef(BrowserWindow& window) override;

private:
    // heapView to the bottom-right corner, bannerView to the right end of the top row, the banner drawn;
    // on a narrow screen both give way to the menu and the status items.
    void placeTopLineViews();

    os::FreeMemoryGauge memory_;
    HelpMode helpMode_;
    bool diagnosticMode_ = false;
    std::uint32_t lastWindowNumber_ = 0;
    BrowserWindow* current_ = nullptr;
};

// The whole browser program: the screen on the terminal, the command line, About when there are no
// arguments, the event loop. Returns the exit code.
int runBrowser(int argc, char** argv);
