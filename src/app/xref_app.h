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
#include "os/clock.h"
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
    // Loads a database file into a new window behind a LoadProgressDialog. Esc stops the load and closes
    // the window again.
    void openDatabaseFile(const std::string& name);
    void openDatabaseDialog();
    // Scans source files into the current database behind a ScanProgressDialog, reading ahead on every
    // core; the identifier pane shows the result once they are done. Esc stops the scan between two files
    // and keeps what was scanned. Nothing without a current window.
    void addSourceFiles(const std::vector<std::string>& names);
    void addSourceFile(const std::string& name) { addSourceFiles({name}); }
    void addSourceDialog();
    // Brings the current database up to what a scan of its files would make now, rescanning behind a
    // ScanProgressDialog only the files that changed and dropping those that are gone; nothing without a
    // current window.
    void updateDatabase();
    // With no current window nothing is asked and nothing stored. Before another file than the window's
    // own is replaced, the user is asked; No asks for another name.
    void saveFile(bool askName);
    void changeDir();

    // The command line's work (arguments after the program name), done before the event loop: "-md",
    // "-x NAME", "--files-from LIST", source names and directories. Wildcards are expanded first; each run
    // of source names is scanned in one go. Alt-X during a scan or a load drops the rest.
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
    // Asks "Overwrite NAME?" with Yes and No; true for Yes.
    bool confirmOverwrite(const std::string& name);
    // A message that reports no failure (a stopped scan): an information box with one OK button.
    virtual void noticeBox(std::string_view text);
    // Shows "Out of memory", gives the terminal back and ends the program with exit code 1.
    [[noreturn]] void outOfMemoryExit();

    // The window that last received the focus; null at start and after that window is closed.
    BrowserWindow* currentWindow() const { return current_; }
    // The number given to the most recently created database window; never decreases.
    std::uint32_t lastWindowNumber() const { return lastWindowNumber_; }
    // Set by "-md".
    bool diagnosticMode() const override { return diagnosticMode_; }
    // The clock that paces the screen during scans and loads (tests set their own).
    void setClock(const os::Clock& clock) { clock_ = &clock; }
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
    // Runs $VISUAL, else $EDITOR, else vi, as "EDITOR +LINE PATH" on the terminal; a failure is shown in a
    // box, and the sources that became newer meanwhile are warned of.
    void openInEditor(BrowserWindow& window, const std::string& path, std::uint32_t line) override;

private:
    // heapView to the bottom-right corner, bannerView to the right end of the top row, the banner drawn;
    // on a narrow screen both give way to the menu and the status items. The status line's optional
    // items are shown first where they have room.
    void placeTopLineViews();
    // Has every window tell of damage that reading its database in place found since the last time.
    void reportLateDamage();
    // Alt-X came during a scan or a load: the command line's remaining work is dropped and the event loop
    // ends at its first pass.
    void endAfterWork();
    // F7 is always bound; its item is shown only when the status line has room for it beside heapView,
    // so at 80 columns the line stays as it always was.
    void showDefinitionItemWhereRoom();

    os::FreeMemoryGauge memory_;
    HelpMode helpMode_;
    bool diagnosticMode_ = false;
    bool reportingDamage_ = false;
    bool ending_ = false;
    const os::Clock* clock_ = &os::steadyClock();
    std::uint32_t lastWindowNumber_ = 0;
    BrowserWindow* current_ = nullptr;
};

// The whole browser program: the screen on the terminal, the command line, About when there are no
// arguments, the event loop. Returns the exit code.
int runBrowser(int argc, char** argv);
