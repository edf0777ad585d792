// The lower pane of a database window: the source file at the current reference, or the help text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tv/scroller.h"
#include "viewer/source_text_cache.h"

class LineList;
class SourceFileEntry;
class TScrollBar;

// The word queries a viewer broadcasts to its window. infoPtr: a `const std::string` holding the word,
// which lives while the broadcast is handled.
enum : std::uint16_t {
    cmFindIdentifier = 211,  // look the word up
    cmFindAndRemember = 215, // look it up and remember the place in the history
};

// Shared by the viewers of every window: while on, each draws the help text in place of its file; the
// next file any viewer shows ends it.
struct HelpMode {
    bool on = false;
};

// Draws its file through a source text cache of its own, with the marked line in the highlight colour,
// keeps a text cursor, and turns the word under the cursor (Enter) or the mouse (a click) into a
// cmFindIdentifier / cmFindAndRemember broadcast to its window.
class FileViewer : public TScroller {
public:
    // Columns of the horizontal scroll range: characters of a line past this many are never shown.
    static constexpr int horizontalRange = 100;

    FileViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar, HelpMode& help);

    // Selects the file in the source text cache and sets the scroll range for it; ends help mode.
    // Draws nothing by itself. A null entry changes nothing. The entry must outlive the viewer's use of
    // it (it belongs to the database of the viewer's window).
    void showFile(const SourceFileEntry* entry);
    // Marks `line` (0-based) and scrolls so that it stands in the middle row, then draws.
    void gotoLine(std::uint32_t line);
    // Sends the word drawn at column x, row y of the view to the window, if a word stands there.
    void queryWord(int x, int y, bool remember);
    // The file line (from 0) in the row of the text cursor.
    std::uint32_t cursorLine() const { return static_cast<std::uint32_t>(delta.y + cursorY); }
    // Shows no file: the entry it showed is about to go.
    void forgetFile();

    void draw() override;
    void handleEvent(TEvent& event) override;
    TPalette& getPalette() const override;
    void setState(std::uint16_t aState, bool enable) override;

    // 0-based file line drawn in the highlight colour; none before the first gotoLine.
    std::int64_t markedLine = -1;
    int tabWidth = 4;
    const SourceFileEntry* currentFile = nullptr;
    int cursorX = 0;
    int cursorY = 0;
    SourceTextCache cache;

private:
    void drawHelp();
    void showHelp();
    // The cached lines from the top row on, or null when no file is shown.
    const LineList* visibleLines();
    std::vector<TCellChar> visibleLine(std::string_view text, int lineTabWidth) const;
    void drawRow(TDrawBuffer& buffer, std::string_view text, int lineTabWidth, std::uint8_t attr) const;
    bool handleKey(std::uint16_t keyCode);
    // Sets the vertical range (the horizontal one stays) and shows both bars.
    void applyLimit(int rows);
    void placeCursor(int x, int y);

    HelpMode& help;
};
