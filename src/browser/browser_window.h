// The database window: one cross-reference database browsed through four panes, and the program-wide
// notion of the current window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tv/window.h"
#include "xref/model.h"

class IdentifierListBox;
class ReferenceListBox;
class HistoryListBox;
class FileViewer;

class BrowserWindow : public TWindow {
public:
    // The file commands create every window at (0,0)-(80,23) titled "Xref Data Base".
    BrowserWindow(const TRect& bounds, std::string_view title, int16_t number);
    ~BrowserWindow() override;

    void sizeLimits(TPoint& min, TPoint& max) override;
    void handleEvent(TEvent& event) override;
    TPalette& getPalette() const override;

    // Makes this window's database, pool, file list and file name the program's current ones.
    void becomeCurrent();
    // Writes the database to `fileName` (temporary file, then rename); false after "Unable to Save the file".
    bool saveDatabase();
    // Loads a database file into this window; false after an error box (the database keeps what was read).
    bool retrieveDatabase(const std::string& name);
    // Writes the listing of the focused identifier to standard output; nothing on an empty database.
    // Returns false when standard output did not take every byte.
    bool writeOutRef();
    // Remembers (focused identifier, focused reference) in the history pane; nothing on an empty database.
    void addToHistory();

    IdentifierListBox* identifierPane = nullptr;
    ReferenceListBox* referencePane = nullptr;
    HistoryListBox* historyPane = nullptr;
    FileViewer* viewer = nullptr;
    XrefDatabase database;
    // The name Save writes to; empty until the file commands set it through currentFileName.
    std::string fileName;

private:
    // Gives the terminal back, writes the listing and ends the process: 0, or 2 when standard output
    // did not take the listing.
    [[noreturn]] void exitOutRef();
};

// The window that last received the focus; null at start and after that window is closed.
extern BrowserWindow* currentWindow;
// The fileName of the current window (kept, like currentDatabase, when currentWindow is cleared).
extern std::string* currentFileName;
// Number of BrowserWindow objects alive.
extern int windowCount;
