// Windows wider than 80 columns: the list panes share the extra columns, reference rows show paths that
// keep their line numbers; back at 80 columns everything is as before.
#include "browser_fixture.h"

#include <filesystem>

#include "tv/scrollbar.h"

namespace {

// Two files of one name in different folders, the identifier on line 1303 of each.
const char* const archHeader = "arch/x86/boot/compressed/zconf.h";
const char* const libHeader = "lib/zlib/zconf.h";
const std::string headerText = std::string(1302, '\n') + "int ext4_ext_convert_to_initialized;\n";

} // namespace

// A 200 by 50 terminal; the sources are named relative to the test's folder, as a user names them.
class WideWindowTest : public BrowserTest {
protected:
    WideWindowTest() : BrowserTest(200, 50), before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WideWindowTest() override { std::filesystem::current_path(before); }

    BrowserWindow* openHeaders() {
        for (const char* header : {archHeader, libHeader}) {
            std::filesystem::create_directories(std::filesystem::path(header).parent_path());
            writeSource(header, headerText);
        }
        return openWindow({archHeader, libHeader});
    }

    // What a pane shows on screen: its row `row` less the blank before the text.
    std::string shown(TListViewer& pane, int row) {
        const TPoint at = pane.makeGlobal({1, row});
        return driver.text(at.x, at.y, pane.size.x - 1);
    }

    std::filesystem::path before;
};

TEST_F(WideWindowTest, TheListPanesShareTheExtraColumns) {
    struct Case {
        int width;
        TRect identifier, reference, history;
    };
    const Case cases[] = {
        {80, {1, 1, 21, 9}, {22, 1, 44, 9}, {45, 1, 78, 9}},
        {120, {1, 1, 37, 9}, {38, 1, 76, 9}, {77, 1, 118, 9}},
        {200, {1, 1, 69, 9}, {70, 1, 140, 9}, {141, 1, 198, 9}},
    };
    BrowserWindow* w = openWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        if (c.width == 200)
            w->zoom();
        else
            w->growTo(c.width, 23);
        ASSERT_EQ(w->size.x, c.width);
        const std::pair<TListViewer*, TRect> panes[] = {
            {w->identifierPane, c.identifier}, {w->referencePane, c.reference}, {w->historyPane, c.history}};
        for (const auto& [pane, bounds] : panes) {
            EXPECT_EQ(pane->getBounds(), bounds);
            EXPECT_EQ(pane->vScrollBar->getBounds(), TRect(bounds.b.x, 1, bounds.b.x + 1, 9));
        }
        // The viewer keeps the lower part, as wide and as tall as the window lets it be.
        EXPECT_EQ(w->viewer->getBounds(), TRect(1, 9, c.width - 2, w->size.y - 1));
    }
    // Zoomed on the 48-row desktop, the extra rows go to the viewer, as on any taller screen.
    EXPECT_EQ(w->size.y, 48);
}

TEST_F(WideWindowTest, WideRowsShowWholeNamesAndPathsWithTheirLines) {
    BrowserWindow* w = openHeaders();
    key(kbEnter); // remembers (ext4_ext_convert_to_initialized, arch's zconf.h : 1303)

    // The classic window: names cut at the column, base names alike.
    EXPECT_EQ(shown(*w->identifierPane, 0), "ext4_ext_convert_to");
    EXPECT_EQ(shown(*w->referencePane, 0), "zconf.h : 1303       ");
    EXPECT_EQ(shown(*w->referencePane, 1), "zconf.h : 1303       ");
    EXPECT_EQ(shown(*w->historyPane, 0), "ext4_ext_convert_to_initialized ");

    w->growTo(120, 23);
    EXPECT_EQ(shown(*w->identifierPane, 0), "ext4_ext_convert_to_initialized    ");
    EXPECT_EQ(shown(*w->referencePane, 0), "...x86/boot/compressed/zconf.h : 1303");
    EXPECT_EQ(shown(*w->referencePane, 1), "lib/zlib/zconf.h : 1303              ");
    // The identifier leaves too little room for a path: the history row is cut as in the classic window.
    EXPECT_EQ(shown(*w->historyPane, 0), "ext4_ext_convert_to_initialized : zconf.");

    w->zoom();
    EXPECT_EQ(shown(*w->referencePane, 0), std::string(archHeader) + " : 1303" + std::string(30, ' '));
    EXPECT_EQ(shown(*w->historyPane, 0), "ext4_ext_convert_to_initialized : ...ssed/zconf.h : 1303");

    // Back at 80 columns the rows are the classic ones again.
    w->zoom();
    w->growTo(80, 23);
    EXPECT_EQ(shown(*w->referencePane, 0), "zconf.h : 1303       ");
    EXPECT_EQ(shown(*w->historyPane, 0), "ext4_ext_convert_to_initialized ");
}
