// Dialogs, buttons and message boxes run modally with input queued before they start.
#include "app_fixture.h"

#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/msgbox.h"
#include "tv/statictext.h"

// One parameter row: the keys queued before messageBox runs, and the command it must end with.
struct MessageBoxCase {
    const char* name;
    uint16_t options;
    std::vector<uint16_t> keys;
    uint16_t expected;
};

class MessageBoxKeys : public AppTest, public ::testing::WithParamInterface<MessageBoxCase> {};

// The keys are posted before the modal loop starts; pending() being false afterwards shows that
// the box consumed every queued key.
TEST_P(MessageBoxKeys, EndWith) {
    for (uint16_t k : GetParam().keys)
        driver.postKey(k);
    EXPECT_EQ(messageBox("Text", GetParam().options), GetParam().expected);
    EXPECT_FALSE(driver.pending());
}

// Yes/No/Cancel buttons run Yes, No, Cancel. Tab from the focused Yes reaches No, Shift-Tab wraps
// back to Cancel, and an empty queue ends the box with cmCancel. The name lambda supplies each
// test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxKeys,
    ::testing::Values(
        MessageBoxCase{"EnterPressesOK", mfError | mfOKButton, {kbEnter}, cmOK},
        MessageBoxCase{"EscCancels", mfError | mfOKButton, {kbEsc}, cmCancel},
        MessageBoxCase{"EnterPressesFirstButton", mfConfirmation | mfYesNoCancel, {kbEnter}, cmYes},
        MessageBoxCase{"TabThenEnterPressesNext", mfConfirmation | mfYesNoCancel, {kbTab, kbEnter}, cmNo},
        MessageBoxCase{"HotKeyPresses", mfConfirmation | mfYesNoCancel, {keyCodeOf('n')}, cmNo},
        MessageBoxCase{"AltHotKeyPresses", mfConfirmation | mfYesNoCancel, {kbAltY}, cmYes},
        MessageBoxCase{"ShiftTabWraps", mfConfirmation | mfYesNoCancel, {kbShiftTab, kbEnter}, cmCancel},
        MessageBoxCase{"NoInputCancels", mfInformation | mfOKButton, {}, cmCancel}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppTest, MessageBoxShowsTitleCentredTextAndButton) {
    std::vector<std::string> rows;
    // The idle callback runs once the box is up and waiting for input. It captures nine rows of 40
    // columns from (20, 8), then posts Enter to close the box.
    driver.whenIdle([&] {
        for (int y = 8; y <= 16; ++y)
            rows.push_back(driver.text(20, y, 40));
        driver.postKey(kbEnter);
    });
    // The expected rows show the first line, after the leading control byte, centred, and the line
    // after the newline flush left.
    EXPECT_EQ(messageBox("\x03"
                         "Centred\nleft",
                         mfError | mfOKButton),
              cmOK);
    // Nine rows, for y from 8 through 16.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], "╔═[■]═══════════ Error ════════════════╗");
    EXPECT_EQ(rows[2], "║                Centred               ║");
    EXPECT_EQ(rows[3], "║  left                                ║");
    EXPECT_EQ(rows[6], "║                 OK    ▄              ║");
    EXPECT_EQ(rows[8], "╚══════════════════════════════════════╝");
    // The box is gone afterwards and the desktop shows again.
    EXPECT_EQ(driver.text(20, 10, 4), "░░░░");
}

TEST_F(AppTest, MessageBoxClosesByMouseOnItsButton) {
    // The click is posted from the idle callback, so it arrives after the box has been drawn.
    driver.whenIdle([&] { driver.postClick({37, 14}); });
    EXPECT_EQ(messageBox("Click", mfWarning | mfOKButton), cmOK);
}

TEST_F(AppTest, DisabledButtonIgnoresClicksAndFollowsTheCommandSet) {
    auto* dialog = new TDialog(TRect(0, 0, 40, 10), "D");
    auto* go = new TButton(TRect(2, 2, 14, 4), "~G~o", cmYes, bfNormal);
    auto* closeButton = new TButton(TRect(2, 5, 14, 7), "~C~lose", cmClose, bfNormal);
    TView::disableCommand(cmNo);
    auto* no = new TButton(TRect(20, 2, 30, 4), "No", cmNo, bfNormal);
    dialog->insert(go);
    dialog->insert(closeButton);
    dialog->insert(no);
    EXPECT_TRUE(closeButton->getState(sfDisabled)); // no window selected when it was made
    EXPECT_TRUE(no->getState(sfDisabled));
    dialog->options |= ofCentered;
    // The dialog lies at (20, 7) on the screen; its No button at (40, 9).
    driver.postClick({42, 9});
    driver.whenIdle([&] {
        EXPECT_EQ(driver.attrAt(43, 9), 0x78); // drawn dimmed
        // Alt-G is the hot key of "~G~o", so it presses Go; executeDialog returning cmYes shows
        // the earlier click did nothing.
        driver.postKey(kbAltG);
    });
    EXPECT_EQ(app->executeDialog(dialog), cmYes);
    TView::enableCommand(cmNo);
}

TEST_F(AppTest, ValidViewRefusesViewsWhenMemoryIsLow) {
    // Always reports low memory, and counts each outOfMemory report.
    struct LowApp : TestApp {
        bool lowMemory() override { return true; }
        void outOfMemory() override { ++reports; }
        int reports = 0;
    };
    // Releases the fixture's application before making the low-memory one.
    app.reset();
    auto low = std::make_unique<LowApp>();
    // validView refuses the view, returns null and reports once. insertWindow and executeDialog
    // refuse too and add one report each, three in all, with executeDialog yielding cmCancel.
    EXPECT_EQ(low->validView(new TDialog(TRect(0, 0, 20, 6), "x")), nullptr);
    EXPECT_EQ(low->reports, 1);
    EXPECT_EQ(low->insertWindow(new TWindow(TRect(0, 0, 20, 6), "w", 1)), nullptr);
    EXPECT_EQ(low->executeDialog(new TDialog(TRect(0, 0, 20, 6), "x")), cmCancel);
    EXPECT_EQ(low->reports, 3);
}

TEST_F(AppTest, ScreenModeUsesTheFullHeightOrTheTop25Rows) {
    // A 40-row driver; the TestApp created after it takes that size.
    HeadlessDriver tall(80, 40);
    app.reset();
    app = std::make_unique<TestApp>();
    EXPECT_TRUE(TScreen::screenMode & smFont8x8);
    EXPECT_EQ(app->size, (TPoint{80, 40}));
    EXPECT_EQ(statusLine->origin.y, 39);
    // Clearing smFont8x8 uses only the top 25 rows: status line on row 24, and a desktop of 23
    // rows between the menu bar and the status line.
    app->setScreenMode(TScreen::screenMode ^ smFont8x8);
    EXPECT_EQ(app->size, (TPoint{80, 25}));
    EXPECT_EQ(statusLine->origin.y, 24);
    EXPECT_EQ(deskTop->size.y, 23);
    EXPECT_EQ(tall.text(0, 24, 6), " Alt-X");
    // A terminal resize lays the program out again at the next event.
    app->setScreenMode(TScreen::screenMode ^ smFont8x8);
    tall.resizeTerminal(100, 30);
    // The resize takes effect only when pump delivers the next event.
    tall.pump(*app);
    EXPECT_EQ(app->size, (TPoint{100, 30}));
    EXPECT_EQ(tall.text(0, 29, 6), " Alt-X");
    app.reset();
}

// A one-row screen once clamped the desktop to no rows, and it came back one row too tall, over the status
// line.
TEST_F(AppTest, AScreenTooSmallForTheDesktopGivesItsLayoutBack) {
    // Snapshot of the normal screen. The sizes 1x1, 80x2 and 3x1 are too small for the layout, and
    // the final 80x25 must restore both the bounds and the exact screen text.
    const std::string before = driver.screenText();
    for (TPoint size : {TPoint{1, 1}, TPoint{80, 2}, TPoint{3, 1}, TPoint{80, 25}}) {
        driver.resizeTerminal(size.x, size.y);
        run();
    }
    // Desktop from row 1 to row 23, between the menu bar on row 0 and the status line on row 24.
    EXPECT_EQ(deskTop->getBounds(), TRect(0, 1, 80, 24));
    EXPECT_EQ(statusLine->getBounds(), TRect(0, 24, 80, 25));
    EXPECT_EQ(menuBar->getBounds(), TRect(0, 0, 80, 1));
    EXPECT_EQ(driver.screenText(), before);
}

TEST_F(AppTest, PalettesFollowTheScreenMode) {
    struct Row {
        uint16_t mode;
        uint8_t one, two, twelve;
    };
    // Expected application colours for palette indices 1, 2 and 12 in each screen mode.
    for (Row row :
         {Row{smCO80, 0x71, 0x70, 0x31}, Row{smBW80, 0x70, 0x70, 0x70}, Row{smMono, 0x70, 0x07, 0x70}}) {
        app->setScreenMode(row.mode);
        EXPECT_EQ(app->mapColor(1), row.one) << row.mode;
        EXPECT_EQ(app->mapColor(2), row.two) << row.mode;
        EXPECT_EQ(app->mapColor(12), row.twelve) << row.mode;
    }
    app->setScreenMode(smCO80);
    // A window maps through its own palette to the application's.
    TWindow* w = openWindow(TRect(0, 0, 20, 6), "p", 1);
    // Window entry 5 goes through the window palette and then the application palette to reach
    // 0x31.
    EXPECT_EQ(w->mapColor(5), 0x31);
    w->palette = wpCyanWindow;
    EXPECT_EQ(w->mapColor(1), 0x37);
    auto* d = new TDialog(TRect(0, 0, 20, 6), "d");
    deskTop->insert(d);
    EXPECT_EQ(d->mapColor(1), 0x70);
    EXPECT_EQ(d->mapColor(10), 0x20); // button normal
    delete d;
}
