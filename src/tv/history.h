// THistory: the small icon beside an input line that opens the line's history list in a popup window.
#pragma once

#include <string>

#include "tv/listviewer.h"
#include "tv/window.h"

class TInputLine;

// Lists history id historyId (tv/history_store.h), newest first.
class THistoryViewer : public TListViewer {
public:
    THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar, int aHistoryId);

    TPalette& getPalette() const override;
    std::string getText(ccIndex item, int maxLen) override;
    // Enter or a double click ends the popup with cmOK, Esc with cmCancel.
    void handleEvent(TEvent& event) override;
    // Cells of the widest entry.
    int historyWidth() const;

    int historyId;
};

class THistoryWindow : public TWindow {
public:
    THistoryWindow(const TRect& bounds, int historyId);

    TPalette& getPalette() const override;
    // The entry the user chose.
    std::string getSelection();

    THistoryViewer* viewer;
};

// Opens the history on a click, or on the down arrow while its input line has the focus. The input line's
// text is recorded when the line loses the focus and on a cmRecordHistory broadcast (sent by dialogs that
// accept their input).
class THistory : public TView {
public:
    THistory(const TRect& bounds, TInputLine* aLink, int aHistoryId);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void shutDown() override;
    virtual THistoryWindow* initHistoryWindow(const TRect& bounds);
    virtual void recordHistory(const std::string& s);

    TInputLine* link;
    int historyId;

private:
    void openList();
};
