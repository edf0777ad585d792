// TWindow: a framed, numbered group that can be moved, sized, zoomed and closed.
#pragma once

#include <string>
#include <string_view>

#include "tv/group.h"

class TFrame;
class TScrollBar;

enum : uint8_t { wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08 };
enum : int16_t { wnNoNumber = 0 };
enum : uint8_t { wpBlueWindow = 0, wpCyanWindow = 1, wpGrayWindow = 2 };

// The frame a window makes; a class may pass its own creation function, null takes TWindow::initFrame.
class TWindowInit {
public:
    explicit TWindowInit(TFrame* (*cFrame)(TRect) = nullptr) : createFrame(cFrame) {}

protected:
    TFrame* (*createFrame)(TRect);
};

class TWindow : public TGroup, public virtual TWindowInit {
public:
    static constexpr TPoint minWinSize{16, 6};

    TWindow(const TRect& bounds, std::string_view aTitle, int16_t aNumber);
    ~TWindow() override;

    // Closes and destroys the window when it is valid to close it.
    virtual void close();
    virtual std::string getTitle(int maxSize);
    void handleEvent(TEvent& event) override;
    void setState(uint16_t aState, bool enable) override;
    void sizeLimits(TPoint& min, TPoint& max) override;
    // After a change of the owner's size the window shows its own bounds (those it was last given by
    // the program, a move, a drag or a zoom) fitted to the owner's new size: moved inside it (centred
    // when ofCentered) and, when it may be sized (wfGrow), made no larger than it. So a window that a
    // small screen shrank or moved gets its size and place back when the room returns; a zoomed window
    // fills the new owner.
    void calcBounds(TRect& bounds, TPoint delta) override;
    void changeBounds(const TRect& bounds) override;
    // True when the window's own bounds fill its owner (as zoom makes them).
    bool isZoomed();
    TPalette& getPalette() const override;
    // A scroll bar along the right (sbVertical) or bottom edge of the frame, inserted into the window;
    // sbHandleKeyboard lets it take keys too (options of tv/scrollbar.h).
    TScrollBar* standardScrollBar(uint16_t aOptions);
    // Toggles between the largest size and the size before.
    virtual void zoom();
    // Moves (dmDragMove) or sizes (dmDragGrow) the window with the mouse or the keyboard.
    void dragWindow(TEvent& event, uint8_t mode);
    static TFrame* initFrame(TRect r);

    uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
    TRect zoomRect;
    int16_t number;
    uint8_t palette = wpBlueWindow;
    TFrame* frame = nullptr;
    std::string title;

private:
    // bounds within the size limits when the window may be sized, centred for ofCentered windows, and
    // inside the owner where they fit.
    TRect fittedToOwner(TRect bounds);
    TPoint ownerSizeForOwnBounds() const;

    TRect ownBounds;
    // The owner's size when ownBounds were given; unknown (negative) until the window is first laid out
    // in an owner, which then still has the size it had at insertion.
    TPoint ownBoundsOwnerSize{-1, -1};
    // Set while the window takes bounds fitted from ownBounds, which then stay as they are.
    bool fitting = false;
};
