// The identifier, reference and history panes of a database window on a scanned database.
#include "browser_fixture.h"

#include <string>

#include "tv/program.h"

namespace {

// count: main.c lines 1, 4, 4, 5 and util.h line 2.
const char* const mainSource =
    "int count;\nint Main(void)\n{\n    count = count + 1;\n    return count;\n}\n";
const char* const utilSource = "/* count */\nextern int count;\n";

} // namespace

class PanesTest : public BrowserTest {
protected:
    BrowserWindow* openCountWindow() {
        return openWindow({writeSource("main.c", mainSource), writeSource("util.h", utilSource)});
    }
};

TEST_F(PanesTest, TypedSearchLandsInTheDatabasesByteOrder) {
    struct Case {
        const char* typed;
        const char* focused;
        int searchPos;
    };
    const Case cases[] = {
        {"a", "abd", 0}, {"A", "Abc", 0}, {"z", "Abc", -1}, {"AB", "Abc", 1}, {"ABz", "Abc", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        BrowserWindow* w = openWindow({writeSource("abc.c", "int abd;\nint _x;\nint Abc;\n")});
        ASSERT_EQ(rows(*w->identifierPane), (std::vector<std::string>{"Abc", "_x", "abd"}));
        typeText(c.typed);
        EXPECT_EQ(focusedText(*w->identifierPane), c.focused);
        EXPECT_EQ(w->identifierPane->searchPos, c.searchPos);
        w->close();
    }
}

TEST_F(PanesTest, BackspaceAfterAnArrowKeyDoesNothing) {
    BrowserWindow* w = openWindow({writeSource("abc.c", "int abd;\nint _x;\nint Abc;\n")});
    key(kbDown);
    key(kbBack);
    EXPECT_EQ(focusedText(*w->identifierPane), "_x");
    EXPECT_EQ(w->identifierPane->searchPos, -1);
}

TEST_F(PanesTest, WordQueriesFindExactNamesOnly) {
    BrowserWindow* w = openCountWindow();
    ASSERT_EQ(rows(*w->identifierPane), (std::vector<std::string>{"Main", "count"}));

    std::string main = "main";
    message(w, evBroadcast, cmFindIdentifier, &main);
    EXPECT_EQ(w->identifierPane->focused, 0);
    EXPECT_EQ(w->historyPane->range, 0);

    std::string count = "count";
    message(w, evBroadcast, cmFindAndRemember, &count);
    EXPECT_EQ(focusedText(*w->identifierPane), "count");
    EXPECT_EQ(w->referencePane->focused, 0);
    EXPECT_EQ(rows(*w->referencePane), (std::vector<std::string>{"main.c : 1", "main.c : 4", "main.c : 4",
                                                                 "main.c : 5", "util.h : 2"}));
    EXPECT_EQ(rows(*w->historyPane), std::vector<std::string>{"count : main.c : 1"});
    // The query moves no input focus.
    EXPECT_EQ(w->current, w->identifierPane);
}

TEST_F(PanesTest, AltDShowsTheIdentifierCount) {
    openCountWindow();
    key(kbAltD);
    EXPECT_EQ(host.topLine, "2");
}

TEST_F(PanesTest, DiagnosticModeAddsReferenceCounts) {
    host.diagnostic = true;
    BrowserWindow* w = openCountWindow();
    EXPECT_EQ(rows(*w->identifierPane), (std::vector<std::string>{"Main : 1", "count : 5"}));
    key(kbDown);
    key(kbEnter);
    EXPECT_EQ(rows(*w->historyPane), std::vector<std::string>{"count : 5 : main.c : 1"});
}

TEST_F(PanesTest, ReferencePaneFollowsTheIdentifierAndDrivesTheViewer) {
    BrowserWindow* w = openCountWindow();
    EXPECT_EQ(rows(*w->referencePane), std::vector<std::string>{"main.c : 2"});
    EXPECT_EQ(w->viewer->markedLine, 1);

    key(kbDown);
    EXPECT_EQ(w->referencePane->focused, 0);
    EXPECT_EQ(w->viewer->markedLine, 0);
    key(kbTab);
    const struct {
        const char* file;
        int line;
    } expected[] = {{"main.c", 3}, {"main.c", 3}, {"main.c", 4}, {"util.h", 1}};
    for (const auto& e : expected) {
        key(kbDown);
        EXPECT_STREQ(w->viewer->currentFile->baseName, e.file);
        EXPECT_EQ(w->viewer->markedLine, e.line);
    }
}

TEST_F(PanesTest, EnterAndTheRightButtonRememberThePosition) {
    BrowserWindow* w = openCountWindow();
    key(kbDown);
    key(kbEnter);
    EXPECT_EQ(w->current, w->identifierPane);
    EXPECT_EQ(rows(*w->historyPane), std::vector<std::string>{"count : main.c : 1"});

    key(kbTab);
    key(kbDown);
    key(kbEnter);
    EXPECT_EQ(w->current, w->referencePane);
    // The right button remembers the reference focused before the press, then the press moves the focus.
    press(*w->referencePane, 3, 4, mbRightButton);
    EXPECT_EQ(w->referencePane->focused, 4);
    EXPECT_EQ(rows(*w->historyPane),
              (std::vector<std::string>{"count : main.c : 1", "count : main.c : 4", "count : main.c : 4"}));
    EXPECT_EQ(w->historyPane->focused, 2);
}

TEST_F(PanesTest, HistoryRestoresAndDeletesPositions) {
    BrowserWindow* w = openCountWindow();
    IdentifierListBox& identifiers = *w->identifierPane;
    ReferenceListBox& references = *w->referencePane;
    HistoryListBox& history = *w->historyPane;
    // Empty: Del and the right button do nothing.
    key(kbTab);
    key(kbTab);
    key(kbDel);
    press(history, 3, 0, mbRightButton);
    EXPECT_EQ(history.range, 0);

    w->historyPane->addEntry(0, 0); // Main, main.c : 2
    w->historyPane->addEntry(1, 4); // count, util.h : 2
    w->historyPane->addEntry(1, 2); // count, main.c : 4
    EXPECT_EQ(history.focused, 2);
    EXPECT_EQ(rows(history),
              (std::vector<std::string>{"Main : main.c : 2", "count : util.h : 2", "count : main.c : 4"}));

    key(kbUp);
    EXPECT_EQ(identifiers.focused, 1);
    EXPECT_EQ(references.focused, 4);
    EXPECT_STREQ(w->viewer->currentFile->baseName, "util.h");
    EXPECT_EQ(w->viewer->markedLine, 1);

    key(kbHome);
    key(kbDel);
    EXPECT_EQ(rows(history), (std::vector<std::string>{"count : util.h : 2", "count : main.c : 4"}));
    EXPECT_EQ(history.focused, 1);
    EXPECT_EQ(identifiers.focused, 1);
    EXPECT_EQ(references.focused, 2);
    EXPECT_EQ(w->viewer->markedLine, 3);
}

TEST_F(PanesTest, HistoryRowsAreCutAtThePaneWidth) {
    BrowserWindow* w =
        openWindow({writeSource("a_rather_long_source_name.c", "int an_identifier_of_some_length;\n")});
    key(kbEnter);
    key(kbEnter);
    EXPECT_EQ(rows(*w->historyPane),
              std::vector<std::string>(2, "an_identifier_of_some_length : a_rather_long_source_name.c : 1"));
    // The pane shows columns 45 to 77 of window row 1, screen row 2.
    EXPECT_EQ(driver.text(45, 2, 33), " an_identifier_of_some_length : a");
}

// Before: an entry naming an identifier or reference past the collections read beyond them.
TEST_F(PanesTest, EntriesBeyondTheDatabaseShowNothingAndFocusNothing) {
    BrowserWindow* w = openCountWindow();
    key(kbDown);
    w->historyPane->addEntry(7, 0);
    w->historyPane->addEntry(1, 99);
    EXPECT_EQ(rows(*w->historyPane), (std::vector<std::string>{"", ""}));
    key(kbTab);
    key(kbTab);
    key(kbUp);
    EXPECT_EQ(w->historyPane->focused, 0);
    EXPECT_EQ(w->identifierPane->focused, 1);
    EXPECT_EQ(w->referencePane->focused, 0);
}

TEST_F(PanesTest, AddingSourcesReloadsTheListWhicheverPaneHasTheFocus) {
    BrowserWindow* w = openWindow({writeSource("main.c", mainSource)});
    key(kbTab);
    scan(*w, writeSource("more.c", "int extra;\n"));
    message(&desk, evCommand, cmDatabaseChanged, nullptr);
    EXPECT_EQ(rows(*w->identifierPane), (std::vector<std::string>{"Main", "count", "extra"}));
    EXPECT_EQ(w->identifierPane->focused, 0);
}

TEST_F(PanesTest, AnEmptyDatabaseRemembersNothing) {
    BrowserWindow* w = openWindow();
    key(kbEnter);
    press(*w->identifierPane, 2, 0, mbRightButton);
    EXPECT_EQ(w->historyPane->range, 0);
    EXPECT_EQ(w->referencePane->range, 0);
}

// Alt-E opens the place the focused pane stands on; the identifier pane has none of its own.
TEST_F(PanesTest, AltEOpensTheFocusedPlaceInTheEditor) {
    openCountWindow();
    std::string util = (folder / "util.h").string();
    key(kbDown); // count
    key(kbAltE);
    EXPECT_TRUE(host.edited.empty());

    key(kbTab);
    key(kbEnd);
    key(kbAltE);
    key(kbEnter); // remembered: count, util.h : 2
    key(kbTab);
    key(kbAltE);
    key(kbTab);
    key(kbDown);
    key(kbDown);
    key(kbAltE);
    // In the viewer, the line of the text cursor: it starts in the middle row, 6 (from 0) when the file is
    // shown from its top.
    EXPECT_EQ(host.edited, (std::vector<std::string>{util + ":1", util + ":1", util + ":8"}));
}

// After an update every pane shows the new database, and the focused name stays focused.
TEST_F(PanesTest, AnUpdateShowsTheNewDatabaseWithTheSameNameFocused) {
    BrowserWindow* w = openCountWindow();
    key(kbDown); // count
    key(kbTab);
    key(kbEnd); // util.h : 2, in the viewer
    std::string util = writeSource("util.h", "int fresh;\n\n\nint count;\n");
    std::filesystem::last_write_time(util, std::filesystem::last_write_time(util) + std::chrono::hours(1));
    UpdatePlan plan(storedFilesOf(w->database), {(folder / "main.c").string(), util},
                    std::numeric_limits<std::int64_t>::max());
    XrefDatabase scanned;
    scanForUpdate(plan, scanned, 2);
    w->applyUpdate(plan, scanned, 0);
    EXPECT_EQ(rows(*w->identifierPane), (std::vector<std::string>{"Main", "count", "fresh"}));
    EXPECT_EQ(w->identifierPane->focused, 1);
    EXPECT_EQ(rows(*w->referencePane).back(), "util.h : 4");
    EXPECT_EQ(w->referencePane->focused, 0);
    EXPECT_STREQ(w->viewer->currentFile->baseName, "main.c");
    EXPECT_EQ(w->recordsMadeAt, 0);
}

// twice: defs.c lines 2 (prototype), 3 (call), 4 (definition); other.c line 1 (a macro).
class DefinitionsTest : public BrowserTest {
protected:
    BrowserWindow* openDefinitionsWindow() {
        BrowserWindow* w = openWindow(
            {writeSource(
                 "defs.c",
                 "struct point { int x; };\nstatic int twice(int n);\nint use(void) { return twice(1); }\n"
                 "static int twice(int n)\n{\n    return n + n;\n}\n"),
             writeSource("other.c", "#define twice(n) ((n) * 2)\n")});
        EXPECT_TRUE(w->identifierPane->findIdentifier("twice"));
        desk.redraw();
        return w;
    }
    void nextDefinition() {
        driver.postCommand(cmNextDefinition);
        driver.pump(desk);
    }
    // The attribute of the first text cell of reference row `row` (the window lies at the desk's origin).
    uint8_t referenceRowAttr(int row) const { return driver.attrAt(23, 2 + row); }
};

TEST_F(DefinitionsTest, DefinitionRowsStandOutInTheirColour) {
    BrowserWindow* w = openDefinitionsWindow();
    EXPECT_EQ(rows(*w->referencePane),
              (std::vector<std::string>{"defs.c : 2", "defs.c : 3", "defs.c : 4", "other.c : 1"}));
    // Through the window's palette: list text 0x39, the emphasised entry 0x3F; the focused row of the
    // inactive pane keeps its own colour.
    EXPECT_EQ(referenceRowAttr(1), 0x39);
    EXPECT_EQ(referenceRowAttr(2), 0x3F);
    EXPECT_EQ(referenceRowAttr(3), 0x3F);
    EXPECT_EQ(driver.text(22, 4, 22), " defs.c : 4           ");
    // Without colours a mark in the blank before the text says it.
    TProgram::appPalette = apMonochrome;
    desk.redraw();
    EXPECT_EQ(driver.text(22, 4, 22), "►defs.c : 4           ");
    EXPECT_EQ(driver.text(22, 3, 22), " defs.c : 3           ");
    TProgram::appPalette = apColor;
}

TEST_F(DefinitionsTest, NextDefinitionWalksThroughTheDefinitionsAndTheViewerFollows) {
    BrowserWindow* w = openDefinitionsWindow();
    const struct {
        ccIndex row;
        const char* file;
        int line;
    } expected[] = {{2, "defs.c", 3}, {3, "other.c", 0}, {2, "defs.c", 3}};
    for (const auto& e : expected) {
        nextDefinition();
        EXPECT_EQ(w->referencePane->focused, e.row);
        EXPECT_STREQ(w->viewer->currentFile->baseName, e.file);
        EXPECT_EQ(w->viewer->markedLine, e.line);
    }
    // The input focus stays where it was.
    EXPECT_TRUE(w->identifierPane->getState(sfFocused));
    EXPECT_TRUE(errors.empty());
}

TEST_F(DefinitionsTest, NoDefinitionOrNoneKnownIsSaid) {
    BrowserWindow* w = openDefinitionsWindow();
    ASSERT_TRUE(w->identifierPane->findIdentifier("n"));
    nextDefinition();
    EXPECT_EQ(w->referencePane->focused, 0);
    EXPECT_EQ(errors, std::vector<std::string>{"\3No definition of n is known."});
    // A database read from a file without marks.
    w->database.definitionsKnown = false;
    ASSERT_TRUE(w->identifierPane->findIdentifier("twice"));
    nextDefinition();
    EXPECT_EQ(w->referencePane->focused, 0);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "\3No definitions are known in this XRef DataBase:\n\3"
                         "it was saved without them. Build it again to find them.");
}
