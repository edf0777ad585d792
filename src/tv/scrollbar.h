// TScrollBar: a vertical or horizontal bar whose thumb shows and sets a value within a range.
#pragma once

#include "tv/view.h"

// Parts of a bar, as scrollStep takes them: bit 0 set means forwards, bit 1 a page instead of one step.
enum : int {
    sbLeftArrow = 0,
    sbRightArrow = 1,
    sbPageLeft = 2,
    sbPageRight = 3,
    sbUpArrow = 4,
    sbDownArrow = 5,
    sbPageUp = 6,
    sbPageDown = 7,
    sbIndicator = 8,
};

// Options of TWindow::standardScrollBar.
enum : uint16_t { sbHorizontal = 0x0000, sbVertical = 0x0001, sbHandleKeyboard = 0x0002 };

// Glyphs of a bar as CP437 codes: back arrow, forward arrow, page area, thumb, page area of an empty range.
using TScrollChars = TCellChar[5];

// A bar one column wide is vertical, any other horizontal. Changes of value are broadcast to the owner as
// cmScrollBarChanged (info: the bar); a mouse press on it as cmScrollBarClicked. With ofPostProcess set the
// bar also answers the keys its focused sibling left alone (arrows, pages, Home/End or Ctrl-PgUp/PgDn).
class TScrollBar : public TView {
public:
    explicit TScrollBar(const TRect& bounds);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;

    // Clamps: maxVal is at least minVal, value lies between them.
    void setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
    void setRange(int aMin, int aMax);
    void setStep(int aPgStep, int aArStep);
    void setValue(int aValue);

    // Called after the value changed; tells the owner.
    virtual void scrollDraw();
    // The change of value that a press on part makes.
    virtual int scrollStep(int part);

    bool isVertical() const { return size.x == 1; }

    int value = 0;
    TScrollChars chars;
    int minVal = 0;
    int maxVal = 0;
    int pgStep = 1;
    int arStep = 1;

private:
    // Cells along the bar, arrows included (at least 3).
    int getSize() const;
    // Cell of the thumb, between 1 and getSize() - 2.
    int getPos() const;
    void drawPos(int pos);
    // The part under a local mouse position, or -1 outside the bar.
    int partAt(TPoint mouse) const;
    void trackThumb(TEvent& event);
    void handleKey(TEvent& event);
};
