// TView: a rectangle of the screen that draws itself and handles events; the base of every visible thing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tv/commands.h"
#include "tv/drawbuffer.h"
#include "tv/events.h"
#include "tv/geometry.h"
#include "tv/palette.h"

class TGroup;

// clang-format off
enum : uint16_t {
    sfVisible = 0x001, sfCursorVis = 0x002, sfCursorIns = 0x004, sfShadow = 0x008, sfActive = 0x010,
    sfSelected = 0x020, sfFocused = 0x040, sfDragging = 0x080, sfDisabled = 0x100, sfModal = 0x200,
    sfDefault = 0x400, sfExposed = 0x800,
};
enum : uint16_t {
    ofSelectable = 0x001, ofTopSelect = 0x002, ofFirstClick = 0x004, ofFramed = 0x008, ofPreProcess = 0x010,
    ofPostProcess = 0x020, ofBuffered = 0x040, ofTileable = 0x080, ofCenterX = 0x100, ofCenterY = 0x200,
    ofCentered = 0x300, ofValidate = 0x400,
};
enum : uint8_t {
    gfGrowLoX = 0x01, gfGrowLoY = 0x02, gfGrowHiX = 0x04, gfGrowHiY = 0x08, gfGrowAll = 0x0F, gfGrowRel = 0x10,
};
enum : uint8_t {
    dmDragMove = 0x01, dmDragGrow = 0x02, dmLimitLoX = 0x10, dmLimitLoY = 0x20, dmLimitHiX = 0x40,
    dmLimitHiY = 0x80, dmLimitAll = 0xF0,
};
// clang-format on

// Shadow of windows and dialogs: two columns to the right, one row below.
inline const TPoint shadowSize{2, 1};
constexpr uint8_t shadowAttr = 0x08;
// Attribute for a palette index that does not resolve: blinking white on red stands out as a fault.
constexpr uint8_t errorAttr = 0xCF;

class TView {
public:
    explicit TView(const TRect& bounds);
    virtual ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    // Geometry.
    TRect getBounds() const;
    TRect getExtent() const;
    // The part of the view (local coordinates) not clipped away by its owners' extents.
    TRect getClipRect() const;
    void setBounds(const TRect& bounds);
    virtual void changeBounds(const TRect& bounds);
    // New bounds after the owner's size changed by delta, following growMode; never below the minimum size.
    virtual void calcBounds(TRect& bounds, TPoint delta);
    virtual void sizeLimits(TPoint& min, TPoint& max);
    // bounds with their size brought within sizeLimits.
    TRect withinSizeLimits(TRect bounds);
    // Moves and sizes to bounds within the size limits.
    void locate(TRect& bounds);
    void moveTo(int x, int y);
    void growTo(int x, int y);
    // Moves or sizes the view with the mouse (event is the button press) or the keyboard.
    virtual void dragView(TEvent& event, uint8_t mode, TRect& limits, TPoint minSize, TPoint maxSize);

    TPoint makeGlobal(TPoint source) const;
    TPoint makeLocal(TPoint source) const;
    bool mouseInView(TPoint mouse) const;
    bool containsMouse(const TEvent& event) const;

    // Drawing.
    virtual void draw();
    void drawView();
    // True when some cell of the view can be seen.
    bool exposed() const;
    void writeBuf(int x, int y, int w, int h, const TDrawBuffer& b);
    void writeBuf(int x, int y, int w, int h, const TScreenCell* cells);
    void writeLine(int x, int y, int w, int h, const TDrawBuffer& b);
    // color is an index into this view's palette.
    void writeChar(int x, int y, TCellChar c, uint8_t color, int count);
    void writeStr(int x, int y, std::string_view str, uint8_t color);
    virtual TPalette& getPalette() const;
    // Maps a palette index of this view up the owner chain to an attribute.
    uint8_t mapColor(uint8_t index) const;
    // Low byte: mapColor(color & 0xFF); high byte: mapColor(color >> 8).
    TAttrPair getColor(uint16_t color) const;

    // Cursor.
    void showCursor();
    void hideCursor();
    void normalCursor();
    void blockCursor();
    void setCursor(int x, int y);
    // Shows the terminal cursor at this view's cursor when the view is focused, shows its cursor and the
    // cell is not covered; hides it otherwise.
    void resetCursor();

    // Events.
    virtual void handleEvent(TEvent& event);
    void clearEvent(TEvent& event);
    virtual void getEvent(TEvent& event);
    virtual void putEvent(TEvent& event);
    bool eventAvail();
    // Waits for the next mouse event of the kinds in mask; false when another kind arrived.
    bool mouseEvent(TEvent& event, uint16_t mask);
    virtual uint16_t execute();
    virtual void endModal(uint16_t command);
    virtual bool valid(uint16_t command);
    virtual uint16_t getHelpCtx();
    // A control's value as a record that dialogs gather and fill in insertion order.
    virtual size_t dataSize();
    virtual void getData(void* rec);
    virtual void setData(void* rec);

    // State.
    virtual void setState(uint16_t aState, bool enable);
    bool getState(uint16_t aState) const { return (state & aState) == aState; }
    void show();
    void hide();
    void select();
    bool focus();
    void makeFirst();
    void putInFrontOf(TView* target);
    TView* prev() const;
    TView* nextView() const; // the next view in the owner, or null after the last
    TView* prevView() const;
    // The innermost modal view (the one events go to).
    TView* TopView() const;

    // Commands 0..255 can be disabled; higher ones are always enabled.
    static bool commandEnabled(uint16_t command);
    static void enableCommand(uint16_t command);
    static void disableCommand(uint16_t command);
    static void enableCommands(const TCommandSet& commands);
    static void disableCommands(const TCommandSet& commands);
    static void getCommands(TCommandSet& commands);
    static void setCommands(const TCommandSet& commands);
    // The modal view that runs the current event loop (set by TGroup::execView), or null.
    static TView* theTopView;
    static TCommandSet curCommandSet;
    // Set when curCommandSet changed; the program broadcasts cmCommandSetChanged when idle.
    static bool commandSetChanged;

    virtual void shutDown();

    TGroup* owner = nullptr;
    TView* next = nullptr; // circular: the last view's next is the first
    TPoint origin;
    TPoint size;
    TPoint cursor;
    uint8_t growMode = 0;
    uint8_t dragMode = dmLimitLoY;
    uint16_t helpCtx = hcNoContext;
    uint16_t state = sfVisible;
    uint16_t options = 0;
    uint16_t eventMask = evMouseDown | evKeyDown | evCommand;

protected:
    // Writes cells of row y (local) from column x, clipped to what this view may show on the screen.
    void writeCells(int x, int y, int count, const TScreenCell* cells);
    friend class TGroup;

    // bounds moved and sized as growMode asks when the owner (already at its new size) grew by delta.
    TRect followOwnerGrowth(TRect bounds, TPoint delta) const;
    // The view's bounds with its shadow, in the owner's coordinates.
    TRect shadowedBounds() const;
    // Redraws what the owner shows in r (owner coordinates), touching no cell outside it.
    void drawUnderRect(const TRect& r) const;

private:
    // Screen cells outside this rectangle are not written; drawUnderRect narrows it for a while.
    static TRect drawClip;
    // Passes the cells of row y between columns x1 and x2 (local) to the screen, leaving out what views in
    // front cover, in shadow colours where shade is set or they fall in a shadow; with cells null it only
    // reports whether any cell would reach the screen.
    bool reachScreen(int x1, int x2, int y, const TScreenCell* cells, int cellsX, bool shade = false) const;
    void moveGrow(TPoint p, TPoint s, const TRect& limits, TPoint minSize, TPoint maxSize, uint8_t mode);
};

// Sends an event to receiver at once; returns what the event's info pointer holds afterwards
// (the view that cleared it), or null when nobody took it.
void* message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr);
