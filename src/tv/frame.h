// The frame of a window: border lines, title, number, close and zoom boxes, and mouse moving and sizing.
#pragma once

#include "tv/view.h"

class TWindow;

class TFrame : public TView {
public:
    explicit TFrame(const TRect& bounds);
    void draw() override;
    void handleEvent(TEvent& event) override;
    void setState(uint16_t aState, bool enable) override;
    TPalette& getPalette() const override;

private:
    TWindow* window() const;
    // Waits for the button to come up; true when it came up on the same cells.
    bool trackBox(TEvent& event, int x1, int x2);
};
