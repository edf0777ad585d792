// The identifier pane's name filter: what it shows while the user types, and how Enter, Esc, the typed
// search, the history and word queries behave with a filter on.
#include "browser_fixture.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser/name_filter_line.h"

namespace {

// In byte order: VPID_MAX, Spin_Lock, count, pid_vnr, spin_unlock, task_vpid, vpid.
const char* const pidSource = "int task_vpid, VPID_MAX, pid_vnr, vpid;\n"
                              "void Spin_Lock(void);\nvoid spin_unlock(void);\nint count;\n";

class NameFilterTest : public BrowserTest {
protected:
    explicit NameFilterTest(int width = 80) : BrowserTest(width, 25) {}
    BrowserWindow* openPidWindow() { return openWindow({writeSource("pids.c", pidSource)}); }

    std::vector<std::string> screen() const {
        std::vector<std::string> lines;
        for (int y = 0; y < 25; ++y)
            lines.push_back(driver.text(0, y, 80));
        return lines;
    }
    // The pane's bottom row: the filter's line while a filter is on (screen row 9, columns 1 to 20).
    std::string bottomRow() const { return driver.text(1, 9, 20); }
};

TEST_F(NameFilterTest, TypingNarrowsTheListAndTheLineCountsTheMatches) {
    struct Case {
        const char* typed;
        std::vector<std::string> rows;
        const char* line;
    };
    const Case cases[] = {
        {"vpid", {"VPID_MAX", "task_vpid", "vpid"}, " vpid        3 names"},
        {"VPID", {"VPID_MAX", "task_vpid", "vpid"}, " VPID        3 names"},
        {"*vpid", {"task_vpid", "vpid"}, " *vpid       2 names"},
        {"spin_*lock", {"Spin_Lock", "spin_unlock"}, " spin_*lock  2 names"},
        {"?pid*", {"VPID_MAX", "vpid"}, " ?pid*       2 names"},
        {"zzz", {}, " zzz         0 names"},
    };
    BrowserWindow* w = openPidWindow();
    IdentifierListBox& pane = *w->identifierPane;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeText("/");
        EXPECT_EQ(w->current, pane.nameFilterLine());
        typeText(c.typed);
        EXPECT_EQ(rows(pane), c.rows);
        EXPECT_EQ(pane.matchCount(), c.rows.size());
        EXPECT_EQ(bottomRow(), c.line);
        if (!c.rows.empty()) {
            EXPECT_EQ(pane.focused, 0);
            EXPECT_EQ(rows(*w->referencePane).size(), 1u);
        } else {
            EXPECT_EQ(w->referencePane->range, 0);
        }
        key(kbEsc);
    }
}

TEST_F(NameFilterTest, EscInTheLineRestoresTheWholeListAndTheFocusedName) {
    BrowserWindow* w = openPidWindow();
    IdentifierListBox& pane = *w->identifierPane;
    typeText("co");
    ASSERT_EQ(focusedText(pane), "count");
    const std::vector<std::string> before = screen();

    typeText("/");
    // The line takes the pane's bottom row, the list keeps the rows above it.
    EXPECT_TRUE(pane.filterOn());
    EXPECT_EQ(pane.size.y, 7);
    EXPECT_EQ(bottomRow(), "             7 names");
    typeText("vpid");
    EXPECT_EQ(focusedText(pane), "VPID_MAX");
    key(kbEsc);

    EXPECT_FALSE(pane.filterOn());
    EXPECT_EQ(w->current, &pane);
    EXPECT_EQ(rows(pane).size(), 7u);
    EXPECT_EQ(focusedText(pane), "count");
    EXPECT_EQ(w->viewer->markedLine, 3);
    // Without a filter the window is drawn exactly as before.
    EXPECT_EQ(screen(), before);
}

TEST_F(NameFilterTest, EnterKeepsTheFilterWhereTheTypedSearchAndEscWork) {
    BrowserWindow* w = openPidWindow();
    IdentifierListBox& pane = *w->identifierPane;
    typeText("/lock");
    key(kbEnter);
    EXPECT_EQ(w->current, &pane);
    EXPECT_TRUE(pane.filterOn());
    EXPECT_EQ(rows(pane), (std::vector<std::string>{"Spin_Lock", "spin_unlock"}));
    EXPECT_EQ(bottomRow(), " lock        2 names");

    // The typed search finds first letters within the filtered rows, in byte order.
    struct Step {
        const char* typed;
        const char* focused;
    };
    const Step steps[] = {{"s", "spin_unlock"}, {"x", "spin_unlock"}, {"p", "spin_unlock"}};
    for (const Step& s : steps) {
        typeText(s.typed);
        EXPECT_EQ(focusedText(pane), s.focused) << s.typed;
    }
    key(kbHome);
    typeText("S");
    EXPECT_EQ(focusedText(pane), "Spin_Lock");

    // Esc in the list clears the filter and keeps the name the user chose.
    key(kbDown);
    key(kbEsc);
    EXPECT_FALSE(pane.filterOn());
    EXPECT_EQ(rows(pane).size(), 7u);
    EXPECT_EQ(focusedText(pane), "spin_unlock");
    EXPECT_EQ(pane.size.y, 8);
}

TEST_F(NameFilterTest, AnEmptiedFilterGoesAndTabKeepsATypedOne) {
    BrowserWindow* w = openPidWindow();
    IdentifierListBox& pane = *w->identifierPane;
    typeText("/v");
    key(kbBack);
    EXPECT_EQ(rows(pane).size(), 7u);
    key(kbEnter);
    EXPECT_FALSE(pane.filterOn());

    typeText("/vpid");
    key(kbTab);
    EXPECT_EQ(w->current, w->referencePane);
    EXPECT_TRUE(pane.filterOn());
    EXPECT_EQ(rows(pane).size(), 3u);
    // Tab passes the line by once the editing is over.
    key(kbTab);
    key(kbTab);
    key(kbTab);
    EXPECT_EQ(w->current, &pane);
}

TEST_F(NameFilterTest, HistoryAndWordQueriesNameIdentifiersNotRows) {
    BrowserWindow* w = openPidWindow();
    IdentifierListBox& pane = *w->identifierPane;
    typeText("/vpid");
    key(kbEnter);
    key(kbDown);
    key(kbEnter);
    EXPECT_EQ(rows(*w->historyPane), std::vector<std::string>{"task_vpid : pids.c : 1"});

    // A word the filter hides: the filter goes, the word is focused.
    std::string word = "count";
    message(w, evBroadcast, cmFindIdentifier, &word);
    EXPECT_FALSE(pane.filterOn());
    EXPECT_EQ(focusedText(pane), "count");

    key(kbEnter);
    EXPECT_EQ(rows(*w->historyPane),
              (std::vector<std::string>{"task_vpid : pids.c : 1", "count : pids.c : 4"}));

    // A remembered identifier is found again whatever the list shows.
    typeText("/lock");
    key(kbEnter);
    key(kbTab);
    key(kbTab);
    key(kbUp);
    EXPECT_EQ(focusedText(pane), "task_vpid");
    EXPECT_FALSE(pane.filterOn());
}

class WideNameFilterTest : public NameFilterTest {
protected:
    WideNameFilterTest() : NameFilterTest(120) {}
};

TEST_F(WideNameFilterTest, TheLineStaysBelowTheListWhenTheWindowChangesSize) {
    BrowserWindow* w = openPidWindow();
    IdentifierListBox& pane = *w->identifierPane;
    typeText("/vpid");
    key(kbEnter);
    w->growTo(120, 23);
    EXPECT_EQ(pane.getBounds(), TRect(1, 1, 37, 8));
    EXPECT_EQ(pane.nameFilterLine()->getBounds(), TRect(1, 8, 37, 9));
    EXPECT_EQ(driver.text(1, 9, 36), " vpid                        3 names");
    key(kbEsc);
    EXPECT_EQ(pane.getBounds(), TRect(1, 1, 37, 9));
    w->growTo(80, 23);
    EXPECT_EQ(pane.getBounds(), TRect(1, 1, 21, 9));
}

// A wide database read in place whose record n150 turns out damaged only once the filter has found it.
TEST_F(NameFilterTest, DamageFoundLaterEndsTheFilteredRowsToo) {
    XrefDatabase built;
    built.addFile("names.c", 1);
    for (int i = 0; i < 300; ++i)
        built.addOccurrence("n" + std::to_string(100 + i), 0);
    built.addOccurrence("far", 100000);
    const std::string path = (folder / "names.brv").string();
    ASSERT_FALSE(saveDatabaseFile(built, path));
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The signature of n150's references: its name still reads where it lies.
    bytes[bytes.find("\xFEn150") + 6] = 'x';
    std::ofstream(path, std::ios::binary) << bytes;

    BrowserWindow* w = openWindow();
    ASSERT_TRUE(w->retrieveDatabase(path, nullptr));
    message(&desk, evCommand, cmDatabaseChanged, nullptr);
    typeText("/n1");
    EXPECT_EQ(w->identifierPane->matchCount(), 100u);
    key(kbEnter);
    typeText("n15");
    w->reportLateDamage();
    EXPECT_EQ(errors, std::vector<std::string>{"Fail Token Signature!"});
    const std::vector<std::string> shown = rows(*w->identifierPane);
    ASSERT_EQ(shown.size(), 50u);
    EXPECT_EQ(shown.back(), "n149");
}

TEST_F(NameFilterTest, AddedSourcesAreFilteredToo) {
    BrowserWindow* w = openPidWindow();
    typeText("/vpid");
    key(kbEnter);
    scan(*w, writeSource("more.c", "int vpid_extra;\n"));
    message(&desk, evCommand, cmDatabaseChanged, nullptr);
    EXPECT_EQ(rows(*w->identifierPane),
              (std::vector<std::string>{"VPID_MAX", "task_vpid", "vpid", "vpid_extra"}));
}

} // namespace
