// The application shell: menu bar, status line, top-line views, dispatch, About, windows and VGA mode.
#include "app_fixture.h"

#include "browser/identifier_list_box.h"
#include "browser/reference_list_box.h"
#include "tv/screen.h"

#include "tv/window.h"
#include <filesystem>
#include <fstream>

#include <functional>
#include <iterator>

namespace {

using XrefAppTest = AppTest;

// The banner starts at column 40 and the memory figure fills columns 67 to 79 of the status line;
// the expected attributes are those two views' colours.
TEST_F(XrefAppTest, TopAndBottomLines) {
    EXPECT_TRUE(holdsInOrder(row(0), {"≡", "File", "Window", "Misc"})) << row(0);
    EXPECT_EQ(text(40, 0, 23), "Brevant Cross Reference");
    EXPECT_EQ(driver.attrAt(40, 0), 0x31);
    EXPECT_TRUE(holdsInOrder(row(24), {"Alt-X Exit", "F1 Help", "F2 Save", "F10 Menu", "Alt-F3 Close"}))
        << row(24);
    EXPECT_EQ(text(67, 24, 13), "  1073741824 ");
    for (int x = 67; x < 80; ++x)
        EXPECT_EQ(driver.attrAt(x, 24), 0x70) << x;
}

// The figure is right-aligned in twelve columns with one blank after it, as in "      123456 ".
TEST_F(XrefAppTest, FreeMemoryFigureRedrawsOnlyWhenItChanges) {
    setFreeMemory(123456);
    run(); // the idle pass updates the figure
    EXPECT_EQ(text(67, 24, 13), "      123456 ");
    EXPECT_EQ(app->memory().figure(), 123456);

    // The mark survives an update with an unchanged figure, which shows that the view is not
    // redrawn then.
    const TScreenCell mark{'#', 0x70}; // a redraw would wipe it
    TScreen::buffer.write(67, 24, 1, &mark);
    std::string marked = text(67, 24, 13);
    app->heapView->update();
    EXPECT_EQ(text(67, 24, 13), marked);

    // A new figure does repaint: 7 takes the last of the twelve columns.
    setFreeMemory(7);
    app->heapView->update();
    EXPECT_EQ(text(67, 24, 13), "           7 ");
    EXPECT_EQ(app->memory().figure(), 7);
}

// Each menu is opened by its key and closed by the Esc queued after it; screenShows checks that
// all of its items were on screen during the run.
TEST_F(XrefAppTest, MenuTree) {
    struct Menu {
        std::uint16_t key;
        std::vector<std::string> items;
    };
    const Menu menus[] = {
        {kbAltSpace, {"About... ", "VGA mode"}},
        {kbAltF,
         {"Open XRef DataBase", "F3", "Save", "F2", "Save as", "Change dir...", "New", "F4", "─", "Exit",
          "Alt-X", "Exit Out Ref"}},
        {kbAltW, {"Next", "F6", "Zoom", "F5"}},
        {kbAltM, {"Add New Source to XRef DataBase", "F8", "Update", "F9"}},
    };
    for (const Menu& menu : menus) {
        driver.postKey(menu.key);
        driver.postKey(kbEsc);
        EXPECT_TRUE(screenShows(menu.items, [&] { run(); })) << menu.items.front();
    }
}

// Offset 7 in "Alt-F3 Close" is the C of Close and offset 3 in "F2 Save" is the S of Save, so the
// two attributes compare a disabled item with an enabled one.
TEST_F(XrefAppTest, WindowCommandsAreDimmedWithoutAWindowButNotTheProgramsOwn) {
    run();
    for (std::uint16_t cmd : {cmClose, cmZoom, cmNext})
        EXPECT_FALSE(TView::commandEnabled(cmd)) << cmd;
    for (std::uint16_t cmd : std::initializer_list<std::uint16_t>{cmSave, cmSaveAs, cmExitOutRef, cmNewDatabase,
                                                                  cmOpenDatabase})
        EXPECT_TRUE(TView::commandEnabled(cmd)) << cmd;
    std::size_t close = row(24).find("Alt-F3 Close"), save = row(24).find("F2 Save");
    ASSERT_NE(close, std::string::npos);
    std::uint8_t dimmed = driver.attrAt(static_cast<int>(close) + 7, 24);
    std::uint8_t normal = driver.attrAt(static_cast<int>(save) + 3, 24);
    EXPECT_NE(dimmed, normal);

    // A window is enough to enable Close, Zoom and Next.
    command(cmNewDatabase);
    for (std::uint16_t cmd : {cmClose, cmZoom, cmNext})
        EXPECT_TRUE(TView::commandEnabled(cmd)) << cmd;
}

TEST_F(XrefAppTest, HelpAndExitOutRefWithoutAWindowDoNothing) {
    command(cmHelp);
    command(cmExitOutRef);
    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(errors.empty());
}

// A number freed by closing is not handed out again: the second window is 2, not 1, and
// lastWindowNumber keeps the highest given.
TEST_F(XrefAppTest, WindowNumbersAreNeverReused) {
    command(cmNewDatabase);
    EXPECT_EQ(currentWindow()->number, 1);
    EXPECT_EQ(currentWindow()->title, "Xref Data Base");
    // On a 25-row screen the window fills the desktop between the menu bar and the status line.
    EXPECT_EQ(currentWindow()->getBounds(), TRect(0, 0, 80, 23));
    command(cmClose);
    EXPECT_TRUE(windows().empty());
    command(cmNewDatabase);
    EXPECT_EQ(currentWindow()->number, 2);
    command(cmNewDatabase);
    EXPECT_EQ(currentWindow()->number, 3);
    EXPECT_EQ(app->lastWindowNumber(), 3u);
}

TEST_F(XrefAppTest, AboutBoxShowsNameAndVersionCentred) {
    EXPECT_TRUE(screenShows(
        {"Information", "Brevant", "Version 1.0", "A cross-reference browser", "for C and C++ sources", "OK"},
        [&] { command(cmAbout); }));
}

TEST_F(XrefAppTest, OutOfMemoryShowsTheFrameworksMessage) {
    app->outOfMemory();
    EXPECT_EQ(errors, std::vector<std::string>{"Not enough memory available to complete operation."});
}

// Failures are shown in a modal error box with the text.
TEST_F(XrefAppTest, ErrorsAppearInAnErrorBox) {
    // With recorded cleared, the error reaches the screen as a modal box, where screenShows looks
    // for its title, text and button.
    app->recorded = nullptr;
    EXPECT_TRUE(screenShows({"Error", "Unable to Save the file", "OK"},
                            [this] { app->errorBox("Unable to Save the file"); }));
}

// Closing the menu must not leave its cells over the banner.
TEST_F(XrefAppTest, BannerOutlivesAMenu) {
    driver.postKey(kbAltF);
    driver.postKey(kbEsc);
    run();
    EXPECT_EQ(text(40, 0, 23), "Brevant Cross Reference");
    EXPECT_EQ(driver.attrAt(40, 0), 0x31);
}

// Both views keep their distance from the right edge: at 100 columns the figure moves from 67 to
// 87 and the banner from 40 to 60.
TEST_F(XrefAppTest, TopLineViewsFollowATerminalResize) {
    driver.resizeTerminal(100, 25);
    run();
    EXPECT_EQ(app->heapView->origin, (TPoint{87, 24}));
    EXPECT_EQ(text(87, 24, 13), "  1073741824 ");
    EXPECT_EQ(text(60, 0, 23), "Brevant Cross Reference");
}

// Every cell with its attribute, so that two screens compare whole.
std::string cellsOf(const SnapshotDriver& driver) {
    std::string out = driver.screenText();
    for (int y = 0; y < TScreen::buffer.height(); ++y)
        for (std::uint8_t attr : driver.rowAttrs(y))
            out += static_cast<char>(attr);
    return out;
}

// Declared early so that ModalState can hold a function taking the test class.
class ResizeInStateTest;

// enter puts the application into one state, such as an open menu or dialog, before the resizes
// begin.
struct ModalState {
    const char* name;
    std::function<void(ResizeInStateTest&)> enter;
};

void PrintTo(const ModalState& state, std::ostream* os) {
    *os << state.name;
}

// The using declarations make app and driver public, so the lambdas in the instantiation below,
// which are outside the class, can use them.
class ResizeInStateTest : public AppTest, public ::testing::WithParamInterface<ModalState> {
public:
    using AppTest::app;
    using AppTest::driver;
};

// Before, a terminal resize inside a dialog or a menu left the top-line views where the old size had them
// (the banner over the menu, the memory figure inside the dialog), a dialog shrunk for good, a zoomed window
// unzoomed, and after 1x1 the banner and the memory figure gone for good. Now at every size the screen is
// what a full redraw gives, the menu and the status items stay readable, and the screen comes back as it was.
TEST_P(ResizeInStateTest, EverySizeRepaintsWholeAndTheFirstComesBack) {
    // The list ends at 80x25, the starting size, so the final screen can be compared with the
    // first.
    const TPoint sizes[] = {{1, 1}, {30, 8}, {50, 12}, {70, 20}, {64, 25}, {120, 25}, {80, 25}};
    const std::string menuItems = "  ≡  File  Window  Misc ";
    const std::string statusItems = " Alt-X Exit  F1 Help  F2 Save  F10 Menu  Alt-F3 Close ";
    std::string start;
    auto resizeTo = [this](TPoint size) { driver.resizeTerminal(size.x, size.y); };
    GetParam().enter(*this);
    // Each whenIdle callback runs at a later idle pass, in the order queued; this empty one lets
    // the first pass show the commands a new window enabled before the starting screen is taken.
    driver.whenIdle([] {}); // one idle pass shows the commands a new window enabled
    driver.whenIdle([&] {
        start = cellsOf(driver);
        resizeTo(sizes[0]);
    });
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        // At each size the screen already shown has to equal what a full redraw produces; only
        // then are the menu and status texts checked and the next resize made.
        driver.whenIdle([&, i] {
            const TPoint size = sizes[i];
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
            const std::string shown = cellsOf(driver);
            app->redraw();
            EXPECT_TRUE(cellsOf(driver) == shown) << driver.screenText();
            if (size.y >= 3) {
                const std::string top = row(0), bottom = row(size.y - 1);
                // The menu items take 24 columns and the status items 54, so each is checked only
                // where it fits.
                if (size.x >= 24) {
                    EXPECT_EQ(text(0, 0, 24), menuItems);
                }
                if (size.x >= 54) {
                    EXPECT_EQ(text(0, size.y - 1, 54), statusItems);
                }
                // The banner and the memory figure are whole or absent.
                EXPECT_EQ(top.find("Brevant"), top.find("Brevant Cross Reference")) << top;
                EXPECT_EQ(bottom.find("1073"), bottom.find("1073741824")) << bottom;
            }
            // The last size makes no resize, so the callback queued after the loop sees the screen
            // back at 80x25.
            if (i + 1 < std::size(sizes)) resizeTo(sizes[i + 1]);
        });
    }
    driver.whenIdle([&] {
        EXPECT_TRUE(cellsOf(driver) == start) << driver.screenText();
        EXPECT_EQ(text(40, 0, 23), "Brevant Cross Reference");
        EXPECT_EQ(text(67, 24, 13), "  1073741824 ");
    });
    run();
}

INSTANTIATE_TEST_SUITE_P(
    States, ResizeInStateTest,
    ::testing::Values(ModalState{"Desktop", [](ResizeInStateTest&) {}},
                      ModalState{"ZoomedWindow", [](ResizeInStateTest& t) { t.app->newWindow(); }},
                      ModalState{"SmallerWindow",
                                 [](ResizeInStateTest& t) {
                                     // The window is made smaller and moved down, so it no longer
                                     // fills the desktop.
                                     BrowserWindow* w = t.app->newWindow();
                                     w->growTo(80, 14);
                                     w->moveTo(0, 6);
                                 }},
                      ModalState{"AboutBox", [](ResizeInStateTest& t) { t.driver.postCommand(cmAbout); }},
                      ModalState{"FileMenu", [](ResizeInStateTest& t) { t.driver.postKey(kbAltF); }},
                      ModalState{"WindowMenuOverAWindow",
                                 [](ResizeInStateTest& t) {
                                     t.app->newWindow();
                                     t.driver.postKey(kbAltW);
                                 }},
                      ModalState{"OpenDialog",
                                 [](ResizeInStateTest& t) { t.driver.postCommand(cmOpenDatabase); }}),
    [](const testing::TestParamInfo<ModalState>& info) { return std::string(info.param.name); });

TEST_F(XrefAppTest, F7IsAlwaysBoundAndNamedWhereTheStatusLineHasRoom) {
    // At 80 columns the line stays as it always was.
    EXPECT_EQ(text(0, 24, 67),
              " Alt-X Exit  F1 Help  F2 Save  F10 Menu  Alt-F3 Close " + std::string(13, ' '));
    std::string source = (std::filesystem::temp_directory_path() / "f7_test.c").string();
    std::ofstream(source) << "int f(void);\nint f(void) { return 0; }\n";
    app->newWindow();
    app->addSourceFile(source);
    // The scanned records stay in the window after the file is deleted.
    std::filesystem::remove(source);
    BrowserWindow* w = currentWindow();
    ASSERT_TRUE(w->identifierPane->findIdentifier("f"));
    driver.postKey(kbF7);
    run();
    // After F7 the reference pane's focus is on index 1, the second of f's references.
    EXPECT_EQ(w->referencePane->focused, 1);
    EXPECT_TRUE(errors.empty());

    // At 100 columns the status line has room to name F7; back at 80 the name goes again.
    driver.resizeTerminal(100, 25);
    run();
    EXPECT_EQ(text(0, 24, 69), " Alt-X Exit  F1 Help  F2 Save  F10 Menu  Alt-F3 Close  F7 Definition ");
    driver.resizeTerminal(80, 25);
    run();
    EXPECT_EQ(text(0, 24, 67),
              " Alt-X Exit  F1 Help  F2 Save  F10 Menu  Alt-F3 Close " + std::string(13, ' '));
}

class TallScreenTest : public AppTest {
protected:
    // A 40-row screen, so the video-mode command has a taller mode to switch back to.
    TallScreenTest() : AppTest(80, 40) {}
};

// The first cmVideoMode goes to 25 rows and the second back to 40. The window keeps its bounds,
// while the memory figure follows the last row.
TEST_F(TallScreenTest, VgaModeTwiceReturnsAndKeepsTheIndicatorInTheCorner) {
    const int heights[] = {25, 40};
    EXPECT_EQ(text(67, 39, 13), "  1073741824 ");
    command(cmNewDatabase);
    for (int height : heights) {
        command(cmVideoMode);
        SCOPED_TRACE(height);
        EXPECT_EQ(app->size.y, height);
        // Windows keep their size and place.
        ASSERT_NE(currentWindow(), nullptr);
        EXPECT_EQ(currentWindow()->getBounds(), TRect(0, 0, 80, 23));
        EXPECT_EQ(app->heapView->origin, (TPoint{67, height - 1}));
        EXPECT_EQ(text(67, height - 1, 13), "  1073741824 ");
        EXPECT_EQ(text(40, 0, 23), "Brevant Cross Reference");
        EXPECT_TRUE(row(height - 1).find("Alt-X Exit") != std::string::npos);
    }
}

TEST_F(TallScreenTest, VgaModeDropsACountWrittenOnTheBanner) {
    // The text goes on the top line at column 30; after the mode switch those columns are blank
    // again.
    app->writeTopLineText("12345");
    EXPECT_EQ(text(30, 0, 5), "12345");
    command(cmVideoMode);
    EXPECT_EQ(text(30, 0, 5), "     ");
}

} // namespace
