// The application shell: menu bar, status line, top-line views, dispatch, About, windows and VGA mode.
#include "app_fixture.h"

#include "tv/screen.h"
#include "tv/window.h"

namespace {

using XrefAppTest = AppTest;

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

TEST_F(XrefAppTest, FreeMemoryFigureRedrawsOnlyWhenItChanges) {
    setFreeMemory(123456);
    run(); // the idle pass updates the figure
    EXPECT_EQ(text(67, 24, 13), "      123456 ");
    EXPECT_EQ(app->memory().figure(), 123456);

    const TScreenCell mark{'#', 0x70}; // a redraw would wipe it
    TScreen::buffer.write(67, 24, 1, &mark);
    std::string marked = text(67, 24, 13);
    app->heapView->update();
    EXPECT_EQ(text(67, 24, 13), marked);

    setFreeMemory(7);
    app->heapView->update();
    EXPECT_EQ(text(67, 24, 13), "           7 ");
    EXPECT_EQ(app->memory().figure(), 7);
}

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

TEST_F(XrefAppTest, WindowNumbersAreNeverReused) {
    command(cmNewDatabase);
    EXPECT_EQ(currentWindow()->number, 1);
    EXPECT_EQ(currentWindow()->title, "Xref Data Base");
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
    app->recorded = nullptr;
    EXPECT_TRUE(screenShows({"Error", "Unable to Save the file", "OK"},
                            [this] { app->errorBox("Unable to Save the file"); }));
}

TEST_F(XrefAppTest, BannerOutlivesAMenu) {
    driver.postKey(kbAltF);
    driver.postKey(kbEsc);
    run();
    EXPECT_EQ(text(40, 0, 23), "Brevant Cross Reference");
    EXPECT_EQ(driver.attrAt(40, 0), 0x31);
}

TEST_F(XrefAppTest, TopLineViewsFollowATerminalResize) {
    driver.resizeTerminal(100, 25);
    run();
    EXPECT_EQ(app->heapView->origin, (TPoint{87, 24}));
    EXPECT_EQ(text(87, 24, 13), "  1073741824 ");
    EXPECT_EQ(text(60, 0, 23), "Brevant Cross Reference");
}

class TallScreenTest : public AppTest {
protected:
    TallScreenTest() : AppTest(80, 40) {}
};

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
    app->writeTopLineText("12345");
    EXPECT_EQ(text(30, 0, 5), "12345");
    command(cmVideoMode);
    EXPECT_EQ(text(30, 0, 5), "     ");
}

} // namespace
