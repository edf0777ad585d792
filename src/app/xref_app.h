// The application object: menu bar, status line, command dispatch, the file commands and their dialogs,
// and the two top-line views.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_commands.h"
#include "app/heap_view.h"
#include "tv/application.h"

class BrowserWindow;
class TMenuBar;
class TStatusLine;

class XrefApp : public TApplication {
public:
    // Brings up the screen on the driver installed in TScreen, places heapView and bannerView, installs
    // the error box as the program's error reporter and the terminal restore as the exit hook.
    XrefApp();
    ~XrefApp() override;

    void handleEvent(TEvent& event) override;
    // A terminal resize lays the program out again like a mode change; the top-line views follow it.
    void getEvent(TEvent& event) override;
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

private:
    // heapView to the bottom-right corner, bannerView to the right end of the top row, the banner drawn.
    void placeTopLineViews();
};

// Number of the most recently created database window; never decreases, so numbers are not reused.
extern std::uint32_t lastWindowNumber;

// The two views XrefApp lays over the ends of the status line and the menu bar; null while no XrefApp
// exists.
extern HeapView* heapView;
extern TView* bannerView;

// Writes the banner text at column 10 of bannerView in the given palette index (12 at start-up).
void drawBanner(std::uint8_t color);
// Writes text at column 0 of bannerView in palette index 1 (the identifier counts of -md and Alt-D),
// after blanking columns 0 to 9 so a shorter count leaves no digits of a longer one; lost at the next
// redraw of the top line.
void writeTopLineText(std::string_view text);

// The whole browser program: the screen on the terminal, the command line, About when there are no
// arguments, the event loop. Returns the exit code.
int runBrowser(int argc, char** argv);
