// The database window: one cross-reference database browsed through four panes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_status.h"
#include "tv/window.h"
#include "xref/database_file.h"
#include "xref/model.h"
#include "xref/update.h"

class IdentifierListBox;
class ReferenceListBox;
class HistoryListBox;
class FileViewer;
class WindowHost;

// The commands a database window takes (beside the framework's cmHelp and cmClose).
enum : std::uint16_t {
    cmDatabaseChanged = 208, // the database grew or was loaded: the focused window shows it again
    cmSaveDatabase = 209,    // the focused window writes its database to its fileName
    cmExitOutRef = 214,      // the focused window's listing to standard output, then the program ends
    cmNextDefinition = 1020, // F7: the focused identifier's next definition in the reference pane
};

class BrowserWindow : public TWindow {
public:
    // The file commands create every window at (0,0)-(80,23) titled "Xref Data Base".
    BrowserWindow(const TRect& bounds, std::string_view title, int16_t number, WindowHost& host);
    ~BrowserWindow() override;

    // The classic width, also the narrowest: at it the panes stand where they always stood.
    static constexpr int classicWidth = 80;

    void changeBounds(const TRect& bounds) override;
    void sizeLimits(TPoint& min, TPoint& max) override;
    void handleEvent(TEvent& event) override;
    TPalette& getPalette() const override;

    // Tells the host that this window is the one the commands act on.
    void becomeCurrent();
    // Writes the database to `fileName` (temporary file, then rename); false after "Unable to Save the file".
    bool saveDatabase();
    // Loads a database file into this window, reporting percentages to `progress` (may be null) and
    // newer source files in error boxes; false after an error box (the database keeps what was read), or
    // when `progress` asked to stop (no box then).
    // A file in the wide layout is read in place: its identifiers are read as the panes show them.
    // Running out of memory throws std::bad_alloc.
    bool retrieveDatabase(const std::string& name, LoadObserver* progress);
    // Damage that reading in place found since the last call: the panes show the identifiers left (those
    // before the damaged record) and an error box gives the load's message. False when there was none.
    bool reportLateDamage();
    // Writes the listing of the focused identifier to standard output; nothing on an empty database.
    // Returns false when standard output did not take every byte.
    bool writeOutRef();
    // Remembers (focused identifier, focused reference) in the history pane; nothing on an empty database.
    void addToHistory();
    // True when `name` leads to the file this window last saved or loaded, unchanged since: writing
    // there replaces nothing the user has not already given this window.
    bool isOwnFile(const std::string& name) const;
    // Focuses the focused identifier's next definition in the reference pane (the first, unless a
    // definition is focused there), which the viewer then shows; an error box when none is known.
    void goToNextDefinition();

    // The source file and line (from 0) that the focused pane stands on: the focused reference, the
    // reference of the focused history entry, or the viewer's line at its cursor. False for none.
    bool focusedPlace(std::string& path, std::uint32_t& line) const;

    // Makes the database what `plan` and the files scanned for it make it (see applyUpdate); the panes
    // let go of what goes and show the database again.
    void applyUpdate(const UpdatePlan& plan, XrefDatabase& scanned, std::int64_t startedAt);
    // Records were made from the sources at `time` (seconds since 1970): stamps from then on cannot be
    // trusted to show every edit (see UpdatePlan).
    void noteRecordsMade(std::int64_t time) { recordsMadeAt = std::min(recordsMadeAt, time); }
    std::int64_t recordsMadeAt = std::numeric_limits<std::int64_t>::max();

    // For each source file, whether the disk holds a newer one than its stamp.
    std::vector<bool> newerFiles() const;
    // Warns of the files newer now that were not in `before` (newerFiles() of an earlier moment), as a
    // load does.
    void warnOfNewerFiles(const std::vector<bool>& before);

    WindowHost& host;
    IdentifierListBox* identifierPane = nullptr;
    ReferenceListBox* referencePane = nullptr;
    HistoryListBox* historyPane = nullptr;
    FileViewer* viewer = nullptr;
    XrefDatabase database;
    // The name Save writes to; empty until the file commands set it.
    std::string fileName;

private:
    // Places the list panes and their bars for the window's width and tells the panes how to fit their rows.
    void arrangeListPanes();

    // The file last saved or loaded, known by its identity so that a file put in its place is not.
    std::optional<os::FileIdentity> ownFile;
};
