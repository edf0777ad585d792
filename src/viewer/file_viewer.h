// The lower pane of a database window: the source file at the current reference, or the help text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tv/scroller.h"

class BrowserWindow;
class LineList;
class SourceFileEntry;
class TScrollBar;

// While true every viewer draws the help text in place of its file; the next file shown ends it.
extern bool helpMode;

// Draws the current entry of the source text cache with the marked line in the highlight colour, keeps
// a text cursor of its own, and turns the word under the cursor (Enter) or the mouse (a click) into a
// cmFindIdentifier / cmFindAndRemember broadcast to its window. The infoPtr of that broadcast is a
// heap copy of the word made with new char[]; the receiver frees it with delete[].
class FileViewer : public TScroller {
public:
    // Columns of the horizontal scroll range: characters of a line past this many are never shown.
    static constexpr int horizontalRange = 100;

    FileViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);

    // Selects the file in the source text cache and sets the scroll range for it; ends help mode.
    // Draws nothing by itself. A null entry changes nothing.
    void showFile(SourceFileEntry* entry);
    // Marks `line` (0-based) and scrolls so that it stands in the middle row, then draws.
    void gotoLine(std::uint32_t line);
    // Selects this viewer's file in the cache again (the cache's current entry is whichever viewer
    // selected last); called by the window when it becomes current.
    void showCurrentFile() { showFile(currentFile); }
    // Sends the word drawn at column x, row y of the view to the window, if a word stands there.
    void queryWord(int x, int y, bool remember);

    void draw() override;
    void handleEvent(TEvent& event) override;
    TPalette& getPalette() const override;
    void setState(std::uint16_t aState, bool enable) override;

    // 0-based file line drawn in the highlight colour; none before the first gotoLine.
    std::int64_t markedLine = -1;
    int tabWidth = 4;
    SourceFileEntry* currentFile = nullptr;
    int cursorX = 0;
    int cursorY = 0;
    // The window that holds the viewer; set by the window right after construction.
    BrowserWindow* window = nullptr;

private:
    void drawHelp();
    void showHelp();
    // Selects this viewer's file again when another viewer has taken the cache's current entry over.
    void reselectIfNeeded();
    // The cached lines from the top row on, or null when no file is shown.
    const LineList* visibleLines();
    std::vector<TCellChar> visibleLine(std::string_view text, int lineTabWidth) const;
    void drawRow(TDrawBuffer& buffer, std::string_view text, int lineTabWidth, std::uint8_t attr) const;
    bool handleKey(std::uint16_t keyCode);
    // Sets the vertical range (the horizontal one stays) and shows both bars.
    void applyLimit(int rows);
    void placeCursor(int x, int y);
};
