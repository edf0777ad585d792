// The database window: layout and wiring of the panes, the current-window pointers, and the operations
// on whole databases (save, retrieve, Exit Out Ref).
#include "browser/browser_window.h"

#include <cstdio>
#include <cstdlib>

#include "app/app_commands.h"
#include "app/services.h"
#include "browser/history_list_box.h"
#include "browser/identifier_list_box.h"
#include "browser/reference_list_box.h"
#include "tv/ncurses_driver.h"
#include "tv/scrollbar.h"
#include "viewer/file_viewer.h"
#include "viewer/source_text_cache.h"
#include "xref/database_file.h"
#include "xref/listing.h"

BrowserWindow* currentWindow = nullptr;
std::string* currentFileName = nullptr;
int windowCount = 0;

namespace {

// Free memory below which a retrieve is refused before the file is opened.
constexpr std::int64_t retrieveReserve = 10000;

// The scroll bar of a list pane: fixed in place whatever the window's size.
TScrollBar* insertListScrollBar(TGroup& window, const TRect& bounds) {
    auto* bar = new TScrollBar(bounds);
    bar->growMode = 0;
    bar->showCursor();
    window.insert(bar);
    return bar;
}

} // namespace

BrowserWindow::BrowserWindow(const TRect& bounds, std::string_view title, short number)
    : TWindow(bounds, title, number), database(50, 500) {
    ++windowCount;
    // A change of screen mode leaves the window where it is; a taller screen shows free desktop below it.
    growMode = 0;

    auto* hBar = new TScrollBar(TRect(1, 22, 78, 23));
    auto* vBar = new TScrollBar(TRect(78, 9, 79, 22));
    viewer = new FileViewer(TRect(1, 9, 78, 22), hBar, vBar);
    viewer->options &= ~ofFramed;
    viewer->showCursor();
    insert(viewer);
    // The bars act on the keys the viewer leaves alone.
    hBar->options |= ofPostProcess;
    vBar->options |= ofPostProcess;
    insert(hBar);
    insert(vBar);
    viewer->window = this;

    referencePane = new ReferenceListBox(
        TRect(22, 1, 44, 9), 1, insertListScrollBar(*this, TRect(44, 1, 45, 9)), viewer, database.files);
    referencePane->showCursor();
    identifierPane = new IdentifierListBox(TRect(1, 1, 21, 9), 1,
                                           insertListScrollBar(*this, TRect(21, 1, 22, 9)), referencePane);
    identifierPane->showCursor();
    identifierPane->newList(&database);
    historyPane = new HistoryListBox(TRect(45, 1, 78, 9), 1, insertListScrollBar(*this, TRect(78, 1, 79, 9)),
                                     identifierPane, referencePane);
    historyPane->showCursor();

    // This insertion order is the Tab order: identifiers, references, history, viewer.
    insert(identifierPane);
    insert(referencePane);
    insert(historyPane);
    selectNext(true);
    selectNext(true);
}

BrowserWindow::~BrowserWindow() {
    if (currentWindow == this) currentWindow = nullptr;
    database.shutDown();
    --windowCount;
    // The cache's entries point at names and line starts of this database, which go with it.
    if (windowCount <= 0)
        sourceTextCache.clear();
    else
        sourceTextCache.forgetFiles(*database.files);
}

void BrowserWindow::sizeLimits(TPoint& min, TPoint& max) {
    TWindow::sizeLimits(min, max);
    min = {80, 13};
}

TPalette& BrowserWindow::getPalette() const {
    // The dialog mapping: entries 0x20 to 0x3F of the application palette.
    static TPalette palette = [] {
        std::string entries;
        for (char c = 0x20; c <= 0x3F; ++c)
            entries.push_back(c);
        return TPalette(entries);
    }();
    return palette;
}

void BrowserWindow::handleEvent(TEvent& event) {
    TWindow::handleEvent(event);
    if (event.what == evCommand) {
        switch (event.message.command) {
        case cmHelp:
            message(this, evBroadcast, cmHelp, nullptr);
            break;
        case cmDatabaseChanged:
            // The identifier pane reloads by itself when it has the focus; otherwise it is reloaded here,
            // so the list always shows the whole database.
            if (current != identifierPane) identifierPane->newList(&database);
            becomeCurrent();
            break;
        case cmSaveDatabase:
            saveDatabase();
            break;
        case cmExitOutRef:
            exitOutRef();
            break;
        default:
            break;
        }
    } else if (event.what == evBroadcast && event.message.command == cmReceivedFocus &&
               event.message.infoPtr == this) {
        becomeCurrent();
    }
}

void BrowserWindow::becomeCurrent() {
    database.makeCurrent();
    currentWindow = this;
    currentDatabase = &database;
    currentFileName = &fileName;
    viewer->showCurrentFile();
    historyPane->drawView();
}

bool BrowserWindow::saveDatabase() {
    return saveDatabaseFile(database, fileName);
}

bool BrowserWindow::retrieveDatabase(const std::string& name) {
    if (lastFreeHeap < retrieveReserve) {
        errorBox("Not enought memory to retrieve the file.");
        return false;
    }
    // The loader carves every entry from the current pool; it must be this database's own.
    StringPool* const previousPool = currentPool;
    SourceFileList* const previousFiles = currentFileList;
    database.makeCurrent();
    const bool loaded = loadDatabaseFile(database, name);
    currentPool = previousPool;
    currentFileList = previousFiles;
    return loaded;
}

bool BrowserWindow::writeOutRef() {
    const ccIndex index = identifierPane->focused;
    if (index < 0 || index >= database.getCount()) return true;
    database.makeCurrent();
    return writeReferenceListing(*database.entry(index));
}

void BrowserWindow::exitOutRef() {
    // The listing goes to standard output, which may be the terminal: give it back first.
    restoreTerminal();
    const bool written = writeOutRef() && std::fflush(stdout) == 0;
    std::exit(written ? 0 : 2);
}

void BrowserWindow::addToHistory() {
    const ccIndex identifier = identifierPane->focused;
    if (identifier < 0 || identifier >= database.getCount()) return;
    const ccIndex reference = referencePane->focused;
    if (reference < 0 ||
        static_cast<std::uint32_t>(reference) >= database.entry(identifier)->occurrences.getCount())
        return;
    historyPane->addEntry(static_cast<std::uint32_t>(identifier), static_cast<std::uint32_t>(reference));
}
