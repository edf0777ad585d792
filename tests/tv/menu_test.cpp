// Menu bar, menu boxes and status line driven by keys and the mouse.
#include "app_fixture.h"

TEST_F(AppTest, MenuBarShowsItsMenusWithHotLetters) {
    EXPECT_EQ(driver.text(0, 0, 20), "  ≡  File  Window   ");
    EXPECT_EQ(driver.attrAt(2, 0), 0x74); // hot letter (here the whole title) in the shortcut colour
    EXPECT_EQ(driver.attrAt(5, 0), 0x74);
    EXPECT_EQ(driver.attrAt(6, 0), 0x70);
}

struct MenuCase {
    const char* name;
    std::vector<uint16_t> keys;
    std::vector<uint16_t> expected;
};

class MenuKeys : public AppTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuKeys, ChooseCommands) {
    for (uint16_t k : GetParam().keys)
        driver.postKey(k);
    run();
    EXPECT_EQ(app->commands, GetParam().expected);
    EXPECT_EQ(TView::theTopView, nullptr) << "a menu was left open";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    ::testing::Values(MenuCase{"AltLetterOpensMenuEnterChoosesDefault", {kbAltF, kbEnter}, {cmOpenThing}},
                      MenuCase{"ArrowsMoveDown", {kbAltF, kbDown, kbEnter}, {cmSaveThing}},
                      MenuCase{"SeparatorIsSkipped", {kbAltF, kbDown, kbDown, kbEnter}, {cmQuit}},
                      MenuCase{"UpWrapsToTheLastItem", {kbAltF, kbUp, kbEnter}, {cmQuit}},
                      MenuCase{"HotLetterInsideBox", {kbAltF, keyCodeOf('s')}, {cmSaveThing}},
                      MenuCase{
                          "F10ThenRightAndDown", {kbF10, kbRight, kbDown, kbEnter}, {cmMenu, cmOpenThing}},
                      MenuCase{"RightInBoxMovesToNextMenu", {kbAltSpace, kbRight, kbEnter}, {cmOpenThing}},
                      MenuCase{"EscClosesBoxThenBar", {kbAltF, kbEsc, kbEsc}, {}},
                      MenuCase{"ShortcutRunsWithoutOpening", {kbF3}, {cmOpenThing}},
                      MenuCase{"DisabledItemCannotBeChosen", {kbAltW, kbEnter, kbEsc, kbEsc}, {}},
                      MenuCase{"DisabledShortcutDoesNothing", {kbF6}, {}},
                      MenuCase{"SystemMenuByAltSpace", {kbAltSpace, kbEnter}, {cmAboutThing}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppTest, OpenMenuBoxShowsItemsShortcutsAndDimmedEntries) {
    std::vector<std::string> rows;
    std::vector<uint8_t> attrs;
    driver.postKey(kbAltF);
    driver.postKey(kbDown);
    driver.whenIdle([&] {
        for (int y = 1; y <= 7; ++y)
            rows.push_back(driver.text(4, y, 17));
        attrs = {driver.attrAt(7, 2), driver.attrAt(8, 3), driver.attrAt(7, 3), driver.attrAt(15, 2)};
        driver.postKey(kbEsc);
        driver.postKey(kbEsc);
    });
    run();
    EXPECT_EQ(rows, (std::vector<std::string>{"┌───────────────┐", "│  Open     F3  │", "│  Save     F2  │",
                                              "├───────────────┤", "│  Exit  Alt-X  │", "└───────────────┘",
                                              "░░░░░░░░░░░░░░░░░"}));
    // Open: hot letter in the shortcut colour; Save: selected, its hot letter highlighted; F3 normal.
    EXPECT_EQ(attrs, (std::vector<uint8_t>{0x74, 0x20, 0x24, 0x70}));
    EXPECT_TRUE(app->commands.empty());
    // The Window menu shows Next and Zoom dimmed while no window is open.
    driver.postKey(kbAltW);
    driver.whenIdle([&] {
        attrs = {driver.attrAt(14, 2), driver.attrAt(14, 3)};
        driver.postKey(kbEsc);
        driver.postKey(kbEsc);
    });
    run();
    EXPECT_EQ(attrs, (std::vector<uint8_t>{0x28, 0x78}));
}

TEST_F(AppTest, MouseOpensMenuAndChoosesItem) {
    driver.postClick({6, 0}); // "File"
    driver.postClick({8, 3}); // second item: Save
    run();
    EXPECT_EQ(app->commands, (std::vector<uint16_t>{cmSaveThing}));
    // A click outside closes an open menu without a command.
    driver.postClick({6, 0});
    driver.postClick({60, 15});
    run();
    EXPECT_EQ(app->commands.size(), 1u);
    EXPECT_EQ(TView::theTopView, nullptr);
}

TEST_F(AppTest, StatusLineKeysAndClicksGiveCommands) {
    EXPECT_EQ(driver.text(0, 24, 41), " Alt-X Exit  F2 Save  F10 Menu  Alt-F3 Cl");
    EXPECT_EQ(driver.attrAt(1, 24), 0x74); // the highlighted key
    EXPECT_EQ(driver.attrAt(7, 24), 0x70);
    EXPECT_EQ(driver.attrAt(33, 24), 0x78); // Alt-F3 Close is dimmed without a window
    key(kbF2);
    driver.postClick({15, 24}); // "F2 Save"
    run();
    driver.postClick({35, 24}); // dimmed: nothing
    run();
    EXPECT_EQ(app->commands, (std::vector<uint16_t>{cmSaveThing, cmSaveThing}));
    key(kbAltX);
    EXPECT_EQ(app->endState, cmQuit);
}

TEST_F(AppTest, StatusLineFollowsTheHelpContextOfTheFocusedView) {
    auto* line =
        new TStatusLine(TRect(0, 24, 80, 25),
                        *new TStatusDef(0, 99) + *new TStatusItem("~F7~ Seven", kbF7, 301) +
                            *new TStatusDef(100, 199) + *new TStatusItem("~F9~ Make", kbF9, cmBigThing));
    delete statusLine;
    statusLine = line;
    app->insert(line);
    run();
    EXPECT_EQ(driver.text(0, 24, 10), " F7 Seven ");
    TWindow* w = openWindow(TRect(0, 0, 30, 8), "ctx", 1);
    w->helpCtx = 150;
    run(); // the status line follows when the program is idle
    EXPECT_EQ(driver.text(0, 24, 10), " F9 Make  ");
    key(kbF9);
    key(kbF7); // not bound in this context
    EXPECT_EQ(app->commands, (std::vector<uint16_t>{cmBigThing}));
}

TEST_F(AppTest, ClosingAMenuRepaintsOnlyTheCellsItCovered) {
    // Text written straight onto a view lasts until that view itself is redrawn.
    auto* top = new TView(TRect(40, 0, 60, 1));
    app->insert(top);
    top->writeStr(0, 0, "written", 1);
    driver.postKey(kbAltF);
    driver.postKey(kbEsc);
    driver.postKey(kbEsc);
    run();
    EXPECT_EQ(driver.text(40, 0, 7), "written");
    EXPECT_EQ(driver.text(4, 3, 10), "░░░░░░░░░░"); // the box and its shadow are gone
    EXPECT_EQ(driver.attrAt(20, 4), 0x71);
}
