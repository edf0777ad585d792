// TScroller: a view onto a larger virtual area, moved by its scroll bars.
#pragma once

#include "tv/view.h"

class TScrollBar;

// Shows the part of a limit.x by limit.y area that starts at delta. The bars are the source of truth for
// delta: scrolling sets their values and the scroller follows their cmScrollBarChanged broadcasts. The bars
// belong to the owner, not to the scroller. The bars are shown only while the scroller is active and
// selected.
class TScroller : public TView {
public:
    TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);

    void changeBounds(const TRect& bounds) override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void setState(uint16_t aState, bool enable) override;
    void shutDown() override;

    // Takes delta from the bars and redraws when it changed; the cursor keeps its place in the text.
    virtual void scrollDraw();
    void scrollTo(int x, int y);
    // The size of the virtual area; the bars' ranges follow it.
    void setLimit(int x, int y);

    TPoint delta;
    TPoint limit;
    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;

protected:
    // Redraws only once while several bar changes are made together.
    void checkDraw();
    int drawLock = 0;
    bool drawFlag = false;

private:
    void showSBar(TScrollBar* bar);
};
