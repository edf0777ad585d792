// The database window: layout, focus order, size limits, the current window, saving, retrieving and
// Exit Out Ref.
#include "browser_fixture.h"

#include <cstdio>

#include "tv/scrollbar.h"
#include "viewer/cached_file.h"
#include "xref/database_file.h"

namespace {

const char* const mainSource =
    "int count;\nint Main(void)\n{\n    count = count + 1;\n    return count;\n}\n";

// Pairs each bound with a label so that SCOPED_TRACE names the view whose placement differs.
struct Placement {
    const char* view;
    TRect bounds;
};

// The order here must match the expected array in expectPlacements, since the two are compared
// index by index.
std::vector<Placement> placements(BrowserWindow& w) {
    return {{"identifier pane", w.identifierPane->getBounds()},
            {"its bar", w.identifierPane->vScrollBar->getBounds()},
            {"reference pane", w.referencePane->getBounds()},
            {"its bar", w.referencePane->vScrollBar->getBounds()},
            {"history pane", w.historyPane->getBounds()},
            {"its bar", w.historyPane->vScrollBar->getBounds()},
            {"viewer", w.viewer->getBounds()},
            {"viewer's vertical bar", w.viewer->vScrollBar->getBounds()},
            {"viewer's horizontal bar", w.viewer->hScrollBar->getBounds()}};
}

// The band of three panes, each with a one-column bar, is fixed at rows 1 to 9. Only viewerBottom
// moves, so only the viewer grows. It equals the window height minus one: a 23-row window gives
// 22, and the horizontal bar takes that bottom row.
void expectPlacements(BrowserWindow& w, int viewerBottom) {
    const TRect expected[] = {{1, 1, 21, 9},
                              {21, 1, 22, 9},
                              {22, 1, 44, 9},
                              {44, 1, 45, 9},
                              {45, 1, 78, 9},
                              {78, 1, 79, 9},
                              {1, 9, 78, viewerBottom},
                              {78, 9, 79, viewerBottom},
                              {1, viewerBottom, 78, viewerBottom + 1}};
    const auto actual = placements(w);
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(actual[i].view);
        EXPECT_EQ(actual[i].bounds, expected[i]);
    }
}

} // namespace

TEST_F(BrowserTest, NewWindowIsLaidOutToTheCell) {
    BrowserWindow* w = openWindow({writeSource("main.c", mainSource)});
    EXPECT_EQ(w->size, (TPoint{80, 23}));
    expectPlacements(*w, 22);
    // Screen rows: the desktop starts at row 1, so window row 1 is screen row 2.
    EXPECT_EQ(driver.text(1, 2, 20).substr(0, 5), " Main");
    EXPECT_EQ(driver.text(22, 2, 22).substr(0, 11), " main.c : 2");
    // The dialog mapping: the window's 32 entries are 0x20 to 0x3F of the desktop's palette.
    EXPECT_EQ(w->getPalette().size(), 32);
    EXPECT_EQ(w->mapColor(1), 0x20);
    EXPECT_EQ(w->mapColor(32), 0x3F);
}

// Tab cycles identifier, reference, history, viewer and back to identifier; Shift-Tab steps back
// one.
TEST_F(BrowserTest, TabVisitsThePanesInOrder) {
    BrowserWindow* w = openWindow({writeSource("main.c", mainSource)});
    EXPECT_EQ(w->current, w->identifierPane);
    const TView* expected[] = {w->referencePane, w->historyPane, w->viewer, w->identifierPane};
    for (const TView* view : expected) {
        key(kbTab);
        EXPECT_EQ(w->current, view);
    }
    key(kbShiftTab);
    EXPECT_EQ(w->current, w->viewer);
}

// The width is held at 80 and the height at least 13, so growTo(40, 5) clamps to 80 by 13. Zoom
// fills the 23 desk rows between the menu bar and the status line.
TEST_F(BrowserTest, SizeLimitsAndZoomOnTwentyFiveLines) {
    BrowserWindow* w = openWindow();
    TPoint min, max;
    w->sizeLimits(min, max);
    EXPECT_EQ(min, (TPoint{80, 13}));
    w->growTo(40, 5);
    EXPECT_EQ(w->size, (TPoint{80, 13}));
    expectPlacements(*w, 12);
    w->zoom();
    EXPECT_EQ(w->size, (TPoint{80, 23}));
}

// A 40-row screen leaves a 38-row desk, so a zoomed window's viewer reaches row 37.
class TallBrowserTest : public BrowserTest {
protected:
    TallBrowserTest() : BrowserTest(80, 40) {}
};

TEST_F(TallBrowserTest, EnlargingGrowsOnlyTheViewer) {
    BrowserWindow* w = openWindow({writeSource("main.c", mainSource)});
    w->zoom();
    EXPECT_EQ(w->size, (TPoint{80, 38}));
    expectPlacements(*w, 37);
}

TEST_F(BrowserTest, TheFocusedWindowIsCurrentAndSavesItsOwnDatabase) {
    BrowserWindow* first = openWindow({writeSource("first.c", "int alpha;\n")});
    BrowserWindow* second = openWindow({writeSource("second.c", "int beta;\n")});
    EXPECT_EQ(host.current, second);
    // The list panes of the window behind keep their scroll bars.
    EXPECT_TRUE(first->historyPane->vScrollBar->getState(sfVisible));

    // The second window slides down, so the first shows above it; a click there brings it forward.
    second->moveTo(0, 4);
    // With the second window moved down to row 4, the first window's rows 0 to 3 are uncovered.
    // Point (30, 2) falls in its reference pane, so the click selects it.
    press(*first, 30, 2, mbLeftButton);
    EXPECT_EQ(host.current, first);
    // Each viewer draws its own file.
    const CachedFile* shown = first->viewer->cache.entryAt(first->viewer->cache.current);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name, first->database.files.entry(0)->name);

    // cmSaveDatabase goes to the whole desktop, but only the current window writes its database;
    // the second window's fileName stays empty.
    first->fileName = (folder / "saved.brv").string();
    message(&desk, evCommand, cmSaveDatabase, nullptr);
    XrefDatabase loaded;
    // A false result from loadDatabaseFile means the load succeeded.
    ASSERT_FALSE(loadDatabaseFile(loaded, first->fileName));
    ASSERT_EQ(loaded.identifierCount(), 1u);
    EXPECT_STREQ(loaded.entry(0)->name, "alpha");
    EXPECT_TRUE(second->fileName.empty());
}

TEST_F(BrowserTest, ClosingWindowsTellsTheHostAndClearsTheCurrentOne) {
    BrowserWindow* first = openWindow({writeSource("first.c", "int alpha;\n")});
    BrowserWindow* second = openWindow({writeSource("second.c", "int beta;\n")});
    second->close();
    EXPECT_EQ(host.closed, 1);
    EXPECT_NE(host.current, second);
    first->select();
    EXPECT_EQ(host.current, first);
    // The viewer of the window left still reads its own file.
    first->viewer->drawView();
    // The viewer starts at window row 9, which is screen row 10, and shows first.c from its top.
    EXPECT_EQ(driver.text(1, 10, 10), "int alpha;");

    first->close();
    EXPECT_EQ(host.closed, 2);
    EXPECT_EQ(host.current, nullptr);
}

TEST_F(BrowserTest, SaveFailureIsReportedAndTheWindowStays) {
    BrowserWindow* w = openWindow({writeSource("main.c", mainSource)});
    // The folder does not exist, so the write fails. The window keeps its two identifiers and is
    // not closed.
    w->fileName = (folder / "no such folder" / "x.brv").string();
    message(&desk, evCommand, cmSaveDatabase, nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{"Unable to Save the file"});
    EXPECT_EQ(host.closed, 0);
    EXPECT_EQ(w->database.identifierCount(), 2u);
}

TEST_F(BrowserTest, RetrieveChecksMemoryThenTheFile) {
    BrowserWindow* source = openWindow({writeSource("main.c", mainSource)});
    source->fileName = (folder / "main.brv").string();
    ASSERT_TRUE(source->saveDatabase());

    struct Case {
        std::int64_t freeHeap;
        std::string file;
        bool loaded;
        const char* error;
    };
    // The free-heap check comes before the file is opened: at 9999 even an existing file gets the
    // memory message, and at 10000 the missing file is what fails.
    const Case cases[] = {
        {9999, "main.brv", false, "Not enought memory to retrieve the file."},
        {10000, "missing.brv", false, "Unable to Open the file."},
        {10000, "main.brv", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " at " + std::to_string(c.freeHeap));
        errors.clear();
        BrowserWindow* w = openWindow();
        // fix sets the value the gauge reports, and refresh makes the gauge take it before
        // retrieveDatabase reads it.
        host.gauge.fix(c.freeHeap);
        host.gauge.refresh();
        EXPECT_EQ(w->retrieveDatabase((folder / c.file).string(), nullptr), c.loaded);
        EXPECT_EQ(errors, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        EXPECT_EQ(w->database.identifierCount(), c.loaded ? 2u : 0u);
        EXPECT_TRUE(w->fileName.empty());
    }
}

TEST_F(BrowserTest, HelpInAnyPaneShowsTheHelpText) {
    BrowserWindow* w = openWindow({writeSource("main.c", mainSource)});
    key(kbTab);
    driver.postCommand(cmHelp);
    driver.pump(desk);
    // Help opens from the reference pane, and the input focus stays there.
    EXPECT_TRUE(host.help.on);
    EXPECT_EQ(w->current, w->referencePane);
}

// Exit Out Ref: the window hands the ending to its host, which has it write the listing.
class ExitOutRefTest : public BrowserTest {
protected:
    // Moves the identifier focus down `downs` rows. cmExitOutRef makes the window register itself
    // with the host, and writeOutRef's printed listing is captured from stdout.
    std::string listingOf(const std::vector<std::string>& sources, int downs) {
        BrowserWindow* w = openWindow(sources);
        for (int i = 0; i < downs; ++i)
            key(kbDown);
        message(w, evCommand, cmExitOutRef, nullptr);
        EXPECT_EQ(host.outRefWindow, w);
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(w->writeOutRef());
        return ::testing::internal::GetCapturedStdout();
    }
};

// One Down focuses count. Each reference gets its own "File" line followed by the line number,
// padded here to seven columns, and the name.
TEST_F(ExitOutRefTest, WritesTheFocusedIdentifiersListing) {
    const std::string path = writeSource("main.c", mainSource);
    const std::string expected = "File " + path + ":\n1      count\nFile " + path + ":\n4      count\nFile " +
                                 path + ":\n4      count\nFile " + path + ":\n5      count\n";
    EXPECT_EQ(listingOf({path}, 1), expected);
}

// With no identifiers, writeOutRef still succeeds but prints nothing.
TEST_F(ExitOutRefTest, AnEmptyDatabaseWritesNothing) {
    EXPECT_EQ(listingOf({}, 0), "");
}
