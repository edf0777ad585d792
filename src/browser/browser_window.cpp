// The database window: layout and wiring of the panes, and the operations on whole databases (save,
// retrieve, Exit Out Ref).
#include "browser/browser_window.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "browser/history_list_box.h"
#include "browser/identifier_list_box.h"
#include "browser/reference_list_box.h"
#include "browser/window_host.h"
#include "tv/scrollbar.h"
#include "viewer/file_viewer.h"
#include "xref/listing.h"
#include "xref/memory_reserves.h"

namespace {

// The identifier, reference and history panes of a window this wide, rows 1 to 8. At the classic width
// they are 20, 22 and 33 columns wide; a wider window gives its extra columns to them 2:2:1, so names and
// reference rows come first, the history (which joins the two) after.
std::array<TRect, 3> listPaneBounds(int windowWidth) {
    const int extra = std::max(0, windowWidth - BrowserWindow::classicWidth);
    const int identifierExtra = extra * 2 / 5;
    const int historyExtra = extra / 5;
    const int widths[] = {20 + identifierExtra, 22 + extra - identifierExtra - historyExtra,
                          33 + historyExtra};
    std::array<TRect, 3> bounds;
    int x = 1;
    for (size_t i = 0; i < bounds.size(); ++i) {
        bounds[i] = TRect(x, 1, x + widths[i], 9);
        x += widths[i] + 1;
    }
    return bounds;
}

// A list pane's scroll bar stands in the column right of the pane.
TRect barBeside(const TRect& pane) {
    return TRect(pane.b.x, pane.a.y, pane.b.x + 1, pane.b.y);
}

// The scroll bar of a list pane: placed by the window's layout, not by its own grow mode.
TScrollBar* insertListScrollBar(TGroup& window, const TRect& bounds) {
    auto* bar = new TScrollBar(bounds);
    bar->growMode = 0;
    bar->showCursor();
    window.insert(bar);
    return bar;
}

// Warnings of source files newer than the database: one box for each of the first three, then one box
// that says how many more there are, so that a tree with thousands of them does not ask for Enter
// thousands of times.
class NewerFileWarnings {
public:
    explicit NewerFileWarnings(WindowHost& host) : host(host) {}
    void warn(const SourceFileEntry& file) {
        if (++count <= boxesEach) host.showError(newerFileWarning(file));
    }
    void finish() {
        if (count <= boxesEach) return;
        std::string text = "\3";
        text += std::to_string(count - boxesEach) +
                " more source files are newer.\n\3\"Update\" (F9) rescans them.";
        host.showError(text);
    }

private:
    static constexpr std::uint64_t boxesEach = 3;
    WindowHost& host;
    std::uint64_t count = 0;
};

// A load's percentages and the question whether to go on go to the progress display, its newer-file
// warnings to error boxes.
class RetrieveObserver : public LoadObserver {
public:
    RetrieveObserver(LoadObserver* progress, WindowHost& host) : warnings(host), progress(progress) {}
    void percentRead(int percent) override {
        if (progress) progress->percentRead(percent);
    }
    void newerSourceFile(const SourceFileEntry& file) override { warnings.warn(file); }
    bool keepLoading() override { return !progress || progress->keepLoading(); }
    NewerFileWarnings warnings;

private:
    LoadObserver* progress;
};

} // namespace

BrowserWindow::BrowserWindow(const TRect& bounds, std::string_view title, short number, WindowHost& aHost)
    : TWindow(bounds, title, number), host(aHost) {
    // A change of screen mode leaves the window where it is; a taller screen shows free desktop below it.
    growMode = 0;

    auto* hBar = new TScrollBar(TRect(1, 22, 78, 23));
    auto* vBar = new TScrollBar(TRect(78, 9, 79, 22));
    viewer = new FileViewer(TRect(1, 9, 78, 22), hBar, vBar, host.helpMode());
    viewer->options &= ~ofFramed;
    viewer->showCursor();
    insert(viewer);
    // The bars act on the keys the viewer leaves alone.
    hBar->options |= ofPostProcess;
    vBar->options |= ofPostProcess;
    insert(hBar);
    insert(vBar);

    const auto [identifierBounds, referenceBounds, historyBounds] = listPaneBounds(size.x);
    referencePane = new ReferenceListBox(referenceBounds, 1,
                                         insertListScrollBar(*this, barBeside(referenceBounds)), *this);
    referencePane->showCursor();
    identifierPane = new IdentifierListBox(identifierBounds, 1,
                                           insertListScrollBar(*this, barBeside(identifierBounds)), *this);
    identifierPane->showCursor();
    identifierPane->newList(&database);
    historyPane =
        new HistoryListBox(historyBounds, 1, insertListScrollBar(*this, barBeside(historyBounds)), *this);
    historyPane->showCursor();
    arrangeListPanes();

    // This insertion order is the Tab order: identifiers, references, history, viewer.
    insert(identifierPane);
    insert(referencePane);
    insert(historyPane);
    selectNext(true);
    selectNext(true);
}

BrowserWindow::~BrowserWindow() {
    host.windowClosing(*this);
}

void BrowserWindow::changeBounds(const TRect& bounds) {
    // One drawing for the whole change: the viewer follows its grow mode, the list panes the layout.
    lock();
    TWindow::changeBounds(bounds);
    arrangeListPanes();
    unlock();
}

void BrowserWindow::arrangeListPanes() {
    const auto bounds = listPaneBounds(size.x);
    TListViewer* panes[] = {identifierPane, referencePane, historyPane};
    for (size_t i = 0; i < bounds.size(); ++i) {
        panes[i]->changeBounds(bounds[i]);
        panes[i]->vScrollBar->changeBounds(barBeside(bounds[i]));
    }
    const bool wide = size.x > classicWidth;
    referencePane->fitRows(wide);
    historyPane->fitRows(wide);
}

void BrowserWindow::sizeLimits(TPoint& min, TPoint& max) {
    TWindow::sizeLimits(min, max);
    min = {classicWidth, 13};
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
            host.exitOutRef(*this);
            break;
        case cmNextDefinition:
            goToNextDefinition();
            clearEvent(event);
            break;
        default:
            break;
        }
    } else if (event.what == evKeyDown && event.keyDown.keyCode == kbAltE && current != identifierPane) {
        std::string path;
        std::uint32_t line = 0;
        if (focusedPlace(path, line)) host.openInEditor(*this, path, line);
        clearEvent(event);
    } else if (event.what == evBroadcast && event.message.command == cmReceivedFocus &&
               event.message.infoPtr == this) {
        becomeCurrent();
    }
}

void BrowserWindow::becomeCurrent() {
    host.windowFocused(*this);
}

bool BrowserWindow::saveDatabase() {
    // A database read in place reads the rest of its records first: damage found there is told before
    // anything is written, and the file is left as it was.
    database.identifiers();
    if (reportLateDamage()) return false;
    auto failure = saveDatabaseFile(database, fileName);
    if (failure) {
        host.showError(failure->message);
        return false;
    }
    ownFile = os::fileIdentity(fileName);
    return true;
}

bool BrowserWindow::isOwnFile(const std::string& name) const {
    return ownFile && os::fileIdentity(name) == ownFile;
}

bool BrowserWindow::retrieveDatabase(const std::string& name, LoadObserver* progress) {
    if (host.memory().figure() < loadStartReserve) {
        host.showError("Not enought memory to retrieve the file.");
        return false;
    }
    RetrieveObserver observer(progress, host);
    auto failure = loadDatabaseFile(database, name, {&observer, &host.memory(), true});
    observer.warnings.finish();
    // The records were made before the file was written.
    if (auto written = os::lastWriteTime(name.c_str())) noteRecordsMade(*written);
    if (failure) {
        // A load the progress display stopped is the user's doing, not a fault to report.
        if (failure->fault != LoadFault::stopped) host.showError(failure->message);
        return false;
    }
    ownFile = os::fileIdentity(name);
    return true;
}

bool BrowserWindow::reportLateDamage() {
    auto failure = database.takeLateFailure();
    if (!failure) return false;
    identifierPane->databaseShrank();
    historyPane->drawView();
    host.showError(failure->message);
    return true;
}

bool BrowserWindow::writeOutRef() {
    const std::optional<std::uint32_t> index = identifierPane->focusedIdentifier();
    if (!index) return true;
    const TokenEntry& token = *database.entry(*index);
    return writeReferenceListing(stdout, token.name, placesOf(database.files, token));
}

void BrowserWindow::goToNextDefinition() {
    const ccIndex index = identifierPane->focused;
    if (index < 0 || static_cast<std::uint32_t>(index) >= database.identifierCount()) return;
    if (!database.definitionsKnown) {
        host.showError("\3No definitions are known in this XRef DataBase:\n\3"
                       "it was saved without them. Build it again to find them.");
        return;
    }
    const TokenEntry& token = *database.entry(static_cast<std::uint32_t>(index));
    if (referencePane->shownReferences() != &token.occurrences) referencePane->newList(&token.occurrences);
    if (!referencePane->focusNextDefinition())
        host.showError(std::string("\3No definition of ") + token.name + " is known.");
}

void BrowserWindow::addToHistory() {
    const std::optional<std::uint32_t> identifier = identifierPane->focusedIdentifier();
    if (!identifier) return;
    const ccIndex reference = referencePane->focused;
    if (reference < 0 ||
        static_cast<std::uint32_t>(reference) >= database.entry(*identifier)->occurrences.getCount())
        return;
    historyPane->addEntry(*identifier, static_cast<std::uint32_t>(reference));
}

bool BrowserWindow::focusedPlace(std::string& path, std::uint32_t& line) const {
    const SourceFileEntry* file = nullptr;
    if (current == viewer) {
        file = viewer->currentFile;
        line = viewer->cursorLine();
    } else {
        const ValueCollection<Reference>* references = nullptr;
        ccIndex index = -1;
        if (current == referencePane) {
            references = referencePane->shownReferences();
            index = referencePane->focused;
        } else if (current == historyPane && historyPane->focused >= 0 &&
                   static_cast<std::size_t>(historyPane->focused) < historyPane->entries().size()) {
            HistoryEntry entry = historyPane->entries()[static_cast<std::size_t>(historyPane->focused)];
            if (historyIdentifier(entry) < database.identifierCount())
                references = &database.entry(historyIdentifier(entry))->occurrences;
            index = static_cast<ccIndex>(historyReference(entry));
        }
        if (!references || index < 0 || static_cast<std::uint32_t>(index) >= references->getCount())
            return false;
        Reference reference = references->at(static_cast<std::uint32_t>(index));
        file = database.files.find(fileIndex(reference));
        line = ::line(reference);
    }
    if (!file) return false;
    path = file->name;
    return true;
}

void BrowserWindow::applyUpdate(const UpdatePlan& plan, XrefDatabase& scanned, std::int64_t startedAt) {
    std::string focusedName;
    if (ccIndex i = identifierPane->focused;
        i >= 0 && static_cast<std::uint32_t>(i) < database.identifierCount())
        focusedName = database.entry(static_cast<std::uint32_t>(i))->name;
    // The panes point into entries that may go.
    referencePane->newList(nullptr);
    viewer->forgetFile();
    ::applyUpdate(database, plan, scanned);
    // The kept files' stamps were checked against the old moment, which is before this one.
    recordsMadeAt = startedAt;
    identifierPane->newList(&database);
    identifierPane->findIdentifier(focusedName);
}

std::vector<bool> BrowserWindow::newerFiles() const {
    std::vector<bool> newer(database.fileCount());
    for (std::uint32_t k = 0; k < database.fileCount(); ++k)
        newer[k] = database.files.entry(k)->isNewerOnDisk();
    return newer;
}

void BrowserWindow::warnOfNewerFiles(const std::vector<bool>& before) {
    NewerFileWarnings warnings(host);
    std::vector<bool> now = newerFiles();
    for (std::uint32_t k = 0; k < now.size(); ++k)
        if (now[k] && !(k < before.size() && before[k])) warnings.warn(*database.files.entry(k));
    warnings.finish();
}
