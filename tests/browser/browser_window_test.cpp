// The database window: layout, focus order, size limits, the current window, saving, retrieving and
// Exit Out Ref.
#include "browser_fixture.h"

#include <cstdio>

#include "tv/scrollbar.h"
#include "viewer/cached_file.h"
#include "viewer/source_text_cache.h"
#include "xref/database_file.h"

namespace {

const char* const mainSource =
    "int count;\nint Main(void)\n{\n    count = count + 1;\n    return count;\n}\n";

struct Placement {
    const char* view;
    TRect bounds;
};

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

class TallBrowserTest : public BrowserTest {
protected:
    TallBrowserTest() : BrowserTest(40) {}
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
    EXPECT_EQ(windowCount, 2);
    EXPECT_EQ(currentWindow, second);
    EXPECT_EQ(currentDatabase, &second->database);
    // The list panes of the window behind keep their scroll bars.
    EXPECT_TRUE(first->historyPane->vScrollBar->getState(sfVisible));

    // The second window slides down, so the first shows above it; a click there brings it forward.
    second->moveTo(0, 4);
    press(*first, 30, 2, mbLeftButton);
    EXPECT_EQ(currentWindow, first);
    EXPECT_EQ(currentFileName, &first->fileName);
    EXPECT_EQ(currentFileList, first->database.files);
    // Its viewer's file is the cache's current entry again.
    const CachedFile* shown = sourceTextCache.entryAt(sourceTextCache.current);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->name, first->database.files->entry(0)->name);

    *currentFileName = (folder / "saved.brv").string();
    message(&desk, evCommand, cmSaveDatabase, nullptr);
    XrefDatabase loaded;
    loaded.makeCurrent();
    ASSERT_TRUE(loadDatabaseFile(loaded, first->fileName));
    ASSERT_EQ(loaded.getCount(), 1);
    EXPECT_STREQ(loaded.entry(0)->name, "alpha");
    EXPECT_TRUE(second->fileName.empty());
}

TEST_F(BrowserTest, ClosingWindowsClearsTheCurrentOneAndTheCache) {
    BrowserWindow* first = openWindow({writeSource("first.c", "int alpha;\n")});
    BrowserWindow* second = openWindow({writeSource("second.c", "int beta;\n")});
    ASSERT_NE(sourceTextCache.currentLines(), nullptr);
    const char* secondName = second->database.files->entry(0)->name;

    second->close();
    EXPECT_EQ(windowCount, 1);
    // The cache keeps nothing that points into the closed window's database.
    for (int slot = 0; slot < SourceTextCache::slotCount; ++slot) {
        const CachedFile* entry = sourceTextCache.entryAt(slot);
        EXPECT_TRUE(entry == nullptr || entry->name != secondName);
    }
    EXPECT_NE(currentWindow, second);
    first->select();
    EXPECT_EQ(currentWindow, first);

    first->close();
    EXPECT_EQ(windowCount, 0);
    EXPECT_EQ(currentWindow, nullptr);
    for (int slot = 0; slot < SourceTextCache::slotCount; ++slot)
        EXPECT_EQ(sourceTextCache.entryAt(slot), nullptr);
}

TEST_F(BrowserTest, SaveFailureIsReportedAndTheWindowStays) {
    BrowserWindow* w = openWindow({writeSource("main.c", mainSource)});
    w->fileName = (folder / "no such folder" / "x.brv").string();
    message(&desk, evCommand, cmSaveDatabase, nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{"Unable to Save the file"});
    EXPECT_EQ(windowCount, 1);
    EXPECT_EQ(w->database.getCount(), 2);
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
    const Case cases[] = {
        {9999, "main.brv", false, "Not enought memory to retrieve the file."},
        {10000, "missing.brv", false, "Unable to Open the file."},
        {10000, "main.brv", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " at " + std::to_string(c.freeHeap));
        errors.clear();
        BrowserWindow* w = openWindow();
        setFreeHeapOverride(c.freeHeap);
        updateFreeHeap();
        EXPECT_EQ(w->retrieveDatabase((folder / c.file).string()), c.loaded);
        assumeAmpleFreeHeap();
        EXPECT_EQ(errors, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        EXPECT_EQ(w->database.getCount(), c.loaded ? 2 : 0);
        EXPECT_TRUE(w->fileName.empty());
    }
}

TEST_F(BrowserTest, HelpInAnyPaneShowsTheHelpText) {
    BrowserWindow* w = openWindow({writeSource("main.c", mainSource)});
    helpMode = false;
    key(kbTab);
    driver.postCommand(cmHelp);
    driver.pump(desk);
    EXPECT_TRUE(helpMode);
    EXPECT_EQ(w->current, w->referencePane);
}

// Exit Out Ref ends the process, so it runs in a child; the child writes its standard output to a file.
class ExitOutRefTest : public BrowserTest {
protected:
    std::string listingOf(const std::vector<std::string>& sources, int downs) {
        const std::string out = (folder / "listing.txt").string();
        EXPECT_EXIT(
            {
                BrowserWindow* w = openWindow(sources);
                for (int i = 0; i < downs; ++i)
                    key(kbDown);
                if (!std::freopen(out.c_str(), "w", stdout)) std::_Exit(9);
                message(w, evCommand, cmExitOutRef, nullptr);
                std::_Exit(8);
            },
            ::testing::ExitedWithCode(0), "");
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ExitOutRefTest, WritesTheFocusedIdentifiersListingAndEndsWithZero) {
    const std::string path = writeSource("main.c", mainSource);
    const std::string expected = "File " + path + ":\n1      count\nFile " + path + ":\n4      count\nFile " +
                                 path + ":\n4      count\nFile " + path + ":\n5      count\n";
    EXPECT_EQ(listingOf({path}, 1), expected);
}

TEST_F(ExitOutRefTest, AnEmptyDatabaseWritesNothing) {
    EXPECT_EQ(listingOf({}, 0), "");
}

TEST_F(ExitOutRefTest, AListingThatCannotBeWrittenEndsWithAnError) {
    const std::string path = writeSource("main.c", mainSource);
    EXPECT_EXIT(
        {
            BrowserWindow* w = openWindow({path});
            if (!std::freopen("/dev/full", "w", stdout)) std::_Exit(9);
            message(w, evCommand, cmExitOutRef, nullptr);
        },
        ::testing::ExitedWithCode(2), "");
}
