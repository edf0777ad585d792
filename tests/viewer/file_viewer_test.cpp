// The file viewer on an in-memory screen: the marked line in the middle row, the text cursor, word
// queries by key and mouse, horizontal scrolling, odd bytes in the text, and the help text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tv/group.h"
#include "tv/headless_driver.h"
#include "tv/screen.h"
#include "tv/scrollbar.h"
#include "viewer/file_viewer.h"
#include "viewer/help_text.h"
#include "viewer/source_text_cache.h"
#include "viewer_fixture.h"
#include "xref/model.h"

namespace {

using namespace viewertest;

constexpr uint8_t normalAttr = 19; // the roots below map palette index i to attribute i
// The attribute of the marked line's text; cells after that text on the same row keep normalAttr,
// which the first test checks one column past the last character.
constexpr uint8_t markedAttr = 7;

// Takes the word queries that reach the window, as the identifier pane does.
class QueryRecorder : public TView {
public:
    // A zero-sized view draws nothing; evBroadcast is added to its event mask because a Turbo
    // Vision view receives broadcast events only when their kind is in that mask.
    QueryRecorder() : TView(TRect(0, 0, 0, 0)) { eventMask |= evBroadcast; }
    void handleEvent(TEvent& event) override {
        if (event.what != evBroadcast) return;
        uint16_t command = event.message.command;
        if (command != cmFindIdentifier && command != cmFindAndRemember) return;
        // infoPtr is read as a pointer to the queried word, and the word is copied into the
        // recorded text while the broadcast is being handled rather than kept by pointer.
        const auto* word = static_cast<const std::string*>(event.message.infoPtr);
        // Each query is stored as "find <word>" or "remember <word>", so one vector records both
        // the order and the command of every query.
        queries.push_back((command == cmFindAndRemember ? "remember " : "find ") + *word);
    }
    std::vector<std::string> queries;
};

// The viewer's corner of a database window: the viewer at (1,y+1) with its two post-process bars.
class ViewerFrame : public TGroup {
public:
    // The group is width + 3 columns by height + 2 rows: for the default 77 by 13 viewer it is 80
    // by 15, with the viewer in columns 1 to 77 and rows 1 to 13, the vertical bar in column 78
    // and the horizontal bar in row 14.
    ViewerFrame(int top, int width, int height, HelpMode& help)
        : TGroup(TRect(0, top, width + 3, top + height + 2)) {
        // ofSelectable lets frame() select this group; with the viewer selected inside it, keys
        // posted to the driver reach the viewer.
        options |= ofSelectable;
        auto* hBar = new TScrollBar(TRect(1, height + 1, width + 1, height + 2));
        auto* vBar = new TScrollBar(TRect(width + 1, 1, width + 2, height + 1));
        viewer = new FileViewer(TRect(1, 1, width + 1, height + 1), hBar, vBar, help);
        viewer->options &= ~ofFramed;
        viewer->showCursor();
        // Each frame has its own recorder beside its viewer, and the tests read a viewer's queries
        // from the recorder of the same frame.
        insert(recorder = new QueryRecorder);
        insert(viewer);
        // With ofPostProcess the scroll bars see events only after the focused viewer has had
        // them, so the viewer's own cursor keys are handled first.
        hBar->options |= ofPostProcess;
        vBar->options |= ofPostProcess;
        insert(hBar);
        insert(vBar);
        viewer->select();
    }
    FileViewer* viewer;
    QueryRecorder* recorder;
};

class FileViewerTest : public ::testing::Test {
protected:
    // The root is shut down here, while the driver, the help mode and the database its views were
    // given still live; members are destroyed after this body in reverse order of declaration,
    // root first.
    ~FileViewerTest() override { root.shutDown(); }

    // The defaults give a 77 by 13 viewer whose middle row is 6; the two-viewer tests stack 5-row
    // viewers at tops 0 and 8, whose 7-row frames do not overlap.
    ViewerFrame& frame(int top = 0, int width = 77, int height = 13) {
        auto* f = new ViewerFrame(top, width, height, help);
        root.insert(f);
        f->select();
        // Redrawing the whole root puts the viewer's rows onto the headless screen, so row() and
        // attr() can read them without running the event loop.
        root.redraw();
        return *f;
    }
    SourceFileEntry* source(const std::string& name, const std::string& text) {
        // The file is written to the fixture's directory and recorded with recordSource's default
        // of two deliveries, so every newline adds two line starts: "a;\nb;\nc;\n" records 6.
        return recordSource(database, dir.write(name, text), text);
    }
    static std::string numbered(int count) { return numberedLines(count); }
    void show(FileViewer* viewer, SourceFileEntry* file, std::uint32_t line) {
        viewer->showFile(file);
        viewer->gotoLine(line);
    }
    // Text of row `row` of a viewer placed by frame(top), without trailing blanks.
    std::string row(const FileViewer* viewer, int y) const {
        // makeGlobal turns the viewer's local cell into screen coordinates, which the headless
        // driver's text and attribute reads take.
        TPoint at = viewer->makeGlobal({0, y});
        std::string text = driver.text(at.x, at.y, viewer->size.x);
        // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row
        // comes back as "".
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    uint8_t attr(const FileViewer* viewer, int x, int y) const {
        TPoint at = viewer->makeGlobal({x, y});
        return driver.attrAt(at.x, at.y);
    }
    // Posted keys and clicks take effect only when the driver pumps them through the root; tests
    // post several events and then run once.
    void run() { driver.pump(root); }

    TempDir dir;
    XrefDatabase database;
    HelpMode help;
    HeadlessDriver driver{120, 30};
    Root root;
};

TEST_F(FileViewerTest, TheMarkedLineStandsInTheMiddleRowHighlightedAsFarAsItsText) {
    FileViewer* viewer = frame().viewer;
    SourceFileEntry* file = source("long.c", numbered(60));
    struct Case {
        std::uint32_t line;
        int top;
    };
    for (Case c : {Case{40, 34}, Case{3, 0}}) {
        show(viewer, file, c.line);
        EXPECT_EQ(viewer->delta.y, c.top);
        for (int y = 0; y < 13; ++y)
            EXPECT_EQ(row(viewer, y), "line " + std::to_string(c.top + y)) << y;
        int marked = static_cast<int>(c.line) - c.top;
        int length = static_cast<int>(("line " + std::to_string(c.line)).size());
        EXPECT_EQ(attr(viewer, 0, marked), markedAttr);
        EXPECT_EQ(attr(viewer, length - 1, marked), markedAttr);
        EXPECT_EQ(attr(viewer, length, marked), normalAttr);
        EXPECT_EQ(attr(viewer, 0, marked + 1), normalAttr);
    }
}

TEST_F(FileViewerTest, TheScrollRangeIsHalfTheRecordedLineStarts) {
    FileViewer* viewer = frame().viewer;
    SourceFileEntry* file = source("abc.c", "a;\nb;\nc;\n");
    ASSERT_EQ(file->lineStarts.getCount(), 6u);
    viewer->showFile(file);
    // The 6 recorded starts give 3 lines, half the count; the horizontal range is a fixed
    // constant, not the longest line.
    EXPECT_EQ(viewer->limit.y, 3);
    EXPECT_EQ(viewer->limit.x, FileViewer::horizontalRange);
    // No line is reachable past the end, and rows below the text stay blank.
    viewer->gotoLine(2);
    EXPECT_EQ(viewer->delta.y, 0);
    EXPECT_EQ(row(viewer, 2), "c;");
    EXPECT_EQ(row(viewer, 3), "");
}

TEST_F(FileViewerTest, EnterQueriesTheWordUnderTheCursorInTheExpandedText) {
    ViewerFrame& f = frame();
    show(f.viewer, source("tab.c", "\tint x;\nfoo(bar_2, [y]);\n"), 0);
    EXPECT_EQ(row(f.viewer, 0), "    int x;");
    // Columns count in the drawn row: the tab becomes four blanks, so column 8 is the x of "int
    // x;" and 4 to 6 lie inside "int". In "foo(bar_2, [y]);" column 7 is the underscore, which
    // still belongs to bar_2, and column 11 is the bracket before y. Blanks, punctuation, columns
    // past the text and row 5 below both lines send nothing.
    struct Case {
        int x, y;
        const char* query; // null: nothing is sent
    } cases[] = {
        {8, 0, "find x"},     {4, 0, "find int"}, {6, 0, "find int"}, {3, 0, nullptr},
        {7, 0, nullptr},      {9, 0, nullptr},    {10, 0, nullptr},   {40, 0, nullptr},
        {7, 1, "find bar_2"}, {12, 1, "find y"},  {11, 1, nullptr},   {0, 5, nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so an expected empty list shows that this case alone sent
        // nothing.
        f.recorder->queries.clear();
        f.viewer->cursorX = c.x;
        f.viewer->cursorY = c.y;
        driver.postKey(kbEnter);
        run();
        std::vector<std::string> expected;
        if (c.query) expected.push_back(c.query);
        EXPECT_EQ(f.recorder->queries, expected) << c.x << "," << c.y;
    }
}

TEST_F(FileViewerTest, AClickQueriesTheWordDrawnUnderTheMouse) {
    ViewerFrame& f = frame();
    show(f.viewer, source("click.c", "long first, second;\n"), 0);
    // After scrolling by 5, screen column c shows text column c + 5: the left click at 9 falls on
    // text column 14 in "second", the right click at 2 on column 7 in "first", and the left click
    // at 5 on the comma at 10, which sends nothing.
    f.viewer->scrollTo(5, 0);
    EXPECT_EQ(row(f.viewer, 0), "first, second;");
    TPoint origin = f.viewer->makeGlobal({0, 0});
    driver.postClick({origin.x + 9, origin.y}, mbLeftButton);
    driver.postClick({origin.x + 2, origin.y}, mbRightButton);
    driver.postClick({origin.x + 5, origin.y}, mbLeftButton);
    run();
    // A left click sends a find query and a right click a remember query, in the order of the
    // clicks.
    EXPECT_EQ(f.recorder->queries, (std::vector<std::string>{"find second", "remember first"}));
    // The cursor does not follow the mouse.
    EXPECT_EQ(f.viewer->cursorX, 0);
    EXPECT_EQ(f.viewer->cursorY, 6);
}

TEST_F(FileViewerTest, TheCursorMovesInTheViewAndTheTextScrollsAtItsEdges) {
    FileViewer* viewer = frame().viewer;
    show(viewer, source("scroll.c", numbered(60)), 20);
    // The cursor starts in row 20 - 14 = 6, the marked line's row, so six presses of Up reach row
    // 0 without scrolling.
    ASSERT_EQ(viewer->delta.y, 14);
    for (int i = 0; i < 6; ++i)
        driver.postKey(kbUp);
    run();
    EXPECT_EQ(viewer->cursorY, 0);
    EXPECT_EQ(viewer->delta.y, 14);
    driver.postKey(kbUp);
    run();
    // The previous line comes into row 0 and the cursor stays there.
    EXPECT_EQ(viewer->cursorY, 0);
    EXPECT_EQ(viewer->delta.y, 13);
    EXPECT_EQ(row(viewer, 0), "line 13");
    // TView's own cursor point follows the text cursor, so the drawn cursor stands in row 0 as
    // well.
    EXPECT_EQ(viewer->cursor, (TPoint{0, 0}));

    for (int i = 0; i < 2; ++i)
        driver.postKey(kbRight);
    run();
    EXPECT_EQ(viewer->cursorX, 2);
    driver.postKey(kbHome);
    run();
    EXPECT_EQ(viewer->cursorX, 0);
    EXPECT_EQ(viewer->delta.x, 0);
    driver.postKey(kbLeft);
    run();
    EXPECT_EQ(viewer->delta.x, 0);
}

TEST_F(FileViewerTest, EndPutsTheCursorAfterTheTextOrInTheLastColumn) {
    FileViewer* viewer = frame().viewer;
    std::string twenty(20, 'a');
    show(viewer, source("end.c", twenty + "\n" + std::string(90, 'b') + "\n\tx\n"), 0);
    struct Case {
        int y, column;
    };
    for (Case c : {Case{0, 20}, Case{1, 76}, Case{2, 5}, Case{3, 0}}) {
        viewer->cursorY = c.y;
        driver.postKey(kbEnd);
        run();
        EXPECT_EQ(viewer->cursorX, c.column) << c.y;
    }
}

TEST_F(FileViewerTest, NothingShownMeansBlankRowsAndNoQueries) {
    ViewerFrame& f = frame();
    EXPECT_EQ(row(f.viewer, 0), "");
    f.viewer->cursorY = 0;
    driver.postKey(kbEnd);
    driver.postKey(kbEnter);
    run();
    EXPECT_EQ(f.viewer->cursorX, 0);
    EXPECT_TRUE(f.recorder->queries.empty());
}

TEST_F(FileViewerTest, AViewOf77ColumnsScrollsRightBy23AndShowsNoCharacterPastThe100th) {
    FileViewer* viewer = frame().viewer;
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += std::to_string(i % 10) + "........."; // a digit every 10 characters
    show(viewer, source("wide.c", text + "\n"), 0);
    viewer->scrollTo(50, 0);
    // The 77 shown columns may end no later than text column 100, so a request for 50 is held to
    // 100 - 77 = 23.
    EXPECT_EQ(viewer->delta.x, 23);
    std::string shown = row(viewer, 0);
    EXPECT_EQ(shown.size(), 77u);
    // The row shows text columns 23 to 99; the digit at text column 30 lands at position 7, after
    // seven dots.
    EXPECT_EQ(shown.substr(0, 8), ".......3");
    EXPECT_EQ(shown.back(), '.');
    EXPECT_EQ(shown.find('0'), std::string::npos); // the digit of the 101st character stays hidden

    // A wider view still shows no more than the first 100 characters.
    FileViewer* wide = frame(15, 110, 3).viewer;
    show(wide, source("wide2.c", text + "\n"), 0);
    EXPECT_EQ(row(wide, 0).size(), 100u);
}

TEST_F(FileViewerTest, OddBytesAreShownAsVisibleGlyphs) {
    FileViewer* viewer = frame().viewer;
    std::string text = std::string("nul\0;", 5) + "\n" + "esc\x1b[2J bell\x07\n" + "caf\xc3\xa9 x\n" +
                       "bad\x82\xff y\n" + "crlf;\r\n" + "mid\rcr\n";
    show(viewer, source("odd.c", text), 0);
    // Each expected glyph stands for one byte: NUL, ESC and BEL each become one visible character,
    // the CR before LF in row 4 is dropped, and the lone CR in row 5 becomes a glyph.
    EXPECT_EQ(row(viewer, 0), "nul\u2400;");
    EXPECT_EQ(row(viewer, 1), "esc\u2190[2J bell\u2022");
    EXPECT_EQ(row(viewer, 2), "caf\u00e9 x");
    // The valid two-byte sequence in row 2 draws as one é, while the invalid pair 0x82 0xFF here
    // draws as two characters, one per byte.
    EXPECT_EQ(row(viewer, 3), "bad\u00e9\u00a0 y");
    EXPECT_EQ(row(viewer, 4), "crlf;");
    EXPECT_EQ(row(viewer, 5), "mid\u266acr");
    // A word next to a multi-byte character is still found in the right column.
    ViewerFrame& f = *static_cast<ViewerFrame*>(viewer->owner);
    // In "café x" the é takes two bytes but one column, so column 5 is the x only when columns
    // rather than bytes are counted: c, a, f, é, blank, x.
    viewer->cursorX = 5;
    viewer->cursorY = 2;
    driver.postKey(kbEnter);
    run();
    EXPECT_EQ(f.recorder->queries, std::vector<std::string>{"find x"});
}

TEST_F(FileViewerTest, ADeletedSourceShowsEmptyLines) {
    FileViewer* viewer = frame().viewer;
    SourceFileEntry* file = source("gone.c", numbered(30));
    std::filesystem::remove(file->name);
    // The recorded line starts still give the file 30 lines, but with the file gone every row is
    // drawn blank.
    show(viewer, file, 10);
    for (int y = 0; y < 13; ++y)
        EXPECT_EQ(row(viewer, y), "") << y;
}

TEST_F(FileViewerTest, HelpShowsInEveryViewerUntilAFileIsShownAgain) {
    FileViewer* first = frame(0, 77, 5).viewer;
    FileViewer* second = frame(8, 77, 5).viewer;
    SourceFileEntry* a = source("a.c", numbered(40));
    SourceFileEntry* b = source("b.c", "other\n");
    show(first, a, 20);
    show(second, b, 0);
    second->scrollTo(0, 0);

    TEvent event;
    event.what = evBroadcast;
    event.message.command = cmHelp;
    event.message.infoPtr = nullptr;
    // The event goes straight to the first viewer, not through a group; help.on lives in the one
    // HelpMode the fixture hands to every frame, so the second viewer sees it too.
    first->handleEvent(event);
    EXPECT_TRUE(help.on);
    EXPECT_EQ(first->delta.y, 0);
    EXPECT_EQ(first->limit.y, static_cast<int>(helpLines.size()));
    EXPECT_EQ(row(first, 0), helpLines[0]);
    EXPECT_EQ(row(first, 2), helpLines[2]);
    EXPECT_EQ(attr(first, 0, 0), normalAttr);

    // Another viewer that redraws shows the help text at its own scroll position.
    second->drawView();
    EXPECT_EQ(row(second, 0), helpLines[0]);

    // Showing a file in one viewer ends help mode for all.
    show(second, b, 0);
    EXPECT_FALSE(help.on);
    EXPECT_EQ(row(second, 0), "other");
    first->drawView();
    EXPECT_EQ(row(first, 0), "line 0");
}

TEST_F(FileViewerTest, EachViewerDrawsItsOwnFileWhateverTheOtherSelectedLast) {
    FileViewer* first = frame(0, 77, 5).viewer;
    FileViewer* second = frame(8, 77, 5).viewer;
    show(first, source("a.c", numbered(40)), 20);
    show(second, source("b.c", "other\n"), 0);
    first->drawView();
    EXPECT_EQ(row(first, 2), "line 20");
    second->drawView();
    EXPECT_EQ(row(second, 0), "other");
}

TEST(HelpText, KeepsItsChaptersAndFitsTheViewer) {
    ASSERT_GE(helpLines.size(), 100u);
    EXPECT_EQ(helpLines[0], "Keys        Context             Functions");
    EXPECT_EQ(helpLines[9], "Keys        Menu Command        Functions");
    EXPECT_EQ(helpLines[21], "");
    EXPECT_EQ(helpLines[22], "Alt-F                           Select File menu");
    EXPECT_EQ(helpLines[29], "Command Line Options");
    bool chapter = false;
    for (std::string_view line : helpLines) {
        // 77 is the default viewer width, so no help line needs horizontal scrolling in a default
        // frame.
        EXPECT_LE(line.size(), 77u) << line;
        chapter |= line == "------------------ CHAPTER 3 Working with Borland IDE. -------------";
    }
    EXPECT_TRUE(chapter);
}

} // namespace
