// Viewers inside database windows: F1 reaches the viewer through the window, and closing one window
// leaves the other reading its file.
#include <gtest/gtest.h>

#include "browser/browser_window.h"
#include "browser/test_window_host.h"
#include "tv/headless_driver.h"
#include "viewer/file_viewer.h"
#include "viewer/help_text.h"
#include "viewer/viewer_fixture.h"

namespace {

using namespace viewertest;

// Windows go on a root drawn to a 120 by 30 headless screen, with a TestWindowHost recording their
// calls; the destructor shuts the root down before any member is destroyed.
class ViewerInWindowTest : public ::testing::Test {
protected:
    ~ViewerInWindowTest() override { root.shutDown(); }
    BrowserWindow* window(const std::string& fileName, const std::string& text, std::uint32_t line) {
        // Each window further right and down, so that the text of the ones behind stays in sight.
        int shift = 40 * windows;
        auto* w = new BrowserWindow(TRect(shift, shift / 8, shift + 80, shift / 8 + 23), "Xref Data Base",
                                    static_cast<int16_t>(++windows), host);
        root.insert(w);
        w->becomeCurrent();
        // The file is recorded in this window's own database, then shown and scrolled in its
        // viewer.
        SourceFileEntry* file = recordSource(w->database, dir.write(fileName, text), text);
        w->viewer->showFile(file);
        w->viewer->gotoLine(line);
        return w;
    }
    // Reads one viewer row from the screen and trims trailing blanks; a blank row gives an empty
    // string, as npos + 1 wraps to 0.
    std::string viewerRow(const BrowserWindow* w, int y) const {
        TPoint at = w->viewer->makeGlobal({0, y});
        std::string text = driver.text(at.x, at.y, w->viewer->size.x);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    TempDir dir;
    int windows = 0;
    TestWindowHost host;
    HeadlessDriver driver{120, 30};
    Root root;
};

TEST_F(ViewerInWindowTest, F1InAWindowShowsTheHelpTextInItsViewer) {
    BrowserWindow* w = window("a.c", numberedLines(40), 20);
    TEvent event;
    event.what = evCommand;
    event.message.command = cmHelp;
    event.message.infoPtr = nullptr;
    w->handleEvent(event);
    EXPECT_TRUE(host.help.on);
    EXPECT_EQ(viewerRow(w, 0), helpLines[0]);
}

TEST_F(ViewerInWindowTest, ClosingAWindowLeavesTheOtherViewerReadingItsFile) {
    BrowserWindow* first = window("a.c", numberedLines(40), 20);
    BrowserWindow* second = window("b.c", "other\n", 0);
    // The second window goes first, so the first viewer's row 6 must still come from a.c; closed
    // counts one windowClosing per window.
    root.remove(second);
    delete second;
    first->becomeCurrent();
    first->viewer->drawView();
    EXPECT_EQ(viewerRow(first, 6), "line 20");
    root.remove(first);
    delete first;
    EXPECT_EQ(host.closed, 2);
}

} // namespace
