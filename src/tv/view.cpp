// TView: geometry, clipped drawing, event plumbing, state and the command set.
#include "tv/view.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "tv/group.h"
#include "tv/screen.h"
#include "tv/screen_driver.h"

namespace {

// Every command from 0 to 255 starts enabled, apart from the window commands below.
TCommandSet initialCommands() {
    TCommandSet s;
    for (int i = 0; i <= 255; ++i)
        s.enableCmd(i);
    // Window commands are enabled only while a window is selected.
    for (int cmd : {cmZoom, cmClose, cmResize, cmNext, cmPrev})
        s.disableCmd(cmd);
    return s;
}

} // namespace

// One command set is shared by all views; the methods below set commandSetChanged only on a real
// change.
TCommandSet TView::curCommandSet = initialCommands();
bool TView::commandSetChanged = false;
TView* TView::theTopView = nullptr;
// The unbounded clip uses half the int range, so offsets added to its edges cannot overflow.
// drawUnderRect narrows it for one redraw.
TRect TView::drawClip(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);

TView::TView(const TRect& bounds) {
    setBounds(bounds);
}

TView::~TView() {
    if (owner) owner->remove(this);
}

// Hiding first makes what lies behind redraw the area before the view leaves its owner.
void TView::shutDown() {
    hide();
    if (owner) owner->remove(this);
}

// ---- geometry

TRect TView::getBounds() const {
    return TRect(origin, origin + size);
}

TRect TView::getExtent() const {
    return TRect(0, 0, size.x, size.y);
}

// The view's bounds are intersected with the owner's clip, which its own owner has already
// clipped, then moved to local coordinates. The result is the part of the extent that no owner
// cuts off.
TRect TView::getClipRect() const {
    TRect clip = getBounds();
    if (owner) clip.intersect(owner->getClipRect());
    clip.move(-origin.x, -origin.y);
    return clip;
}

void TView::setBounds(const TRect& bounds) {
    origin = bounds.a;
    size = bounds.b - bounds.a;
}

void TView::changeBounds(const TRect& bounds) {
    setBounds(bounds);
    drawView();
}

void TView::calcBounds(TRect& bounds, TPoint delta) {
    bounds = followOwnerGrowth(getBounds(), delta);
    // Only the lower limits: a view that an owner's shrinking would have to cut keeps its size instead (it is
    // clipped), so it is whole again when the owner grows back.
    TPoint minLim, maxLim;
    sizeLimits(minLim, maxLim);
    bounds.b.x = bounds.a.x + std::max(bounds.b.x - bounds.a.x, minLim.x);
    bounds.b.y = bounds.a.y + std::max(bounds.b.y - bounds.a.y, minLim.y);
}

// s is the owner's new size and s - d its old one, so an owner is required once any grow flag is
// set. gfGrowRel scales an edge by their ratio, rounded: width 80 to 100 (s 100, d 20) moves edge
// 40 to (4000 + 40) / 80 = 50.
TRect TView::followOwnerGrowth(TRect bounds, TPoint delta) const {
    auto growEdge = [this](int& edge, int s, int d) {
        if ((growMode & gfGrowRel) && s != d)
            edge = (edge * s + ((s - d) >> 1)) / (s - d);
        else
            edge += d;
    };
    if (growMode & gfGrowLoX) growEdge(bounds.a.x, owner->size.x, delta.x);
    if (growMode & gfGrowHiX) growEdge(bounds.b.x, owner->size.x, delta.x);
    if (growMode & gfGrowLoY) growEdge(bounds.a.y, owner->size.y, delta.y);
    if (growMode & gfGrowHiY) growEdge(bounds.b.y, owner->size.y, delta.y);
    return bounds;
}

TRect TView::withinSizeLimits(TRect bounds) {
    TPoint minLim, maxLim;
    sizeLimits(minLim, maxLim);
    // The upper limit is first raised to the lower one, because std::clamp needs lo <= hi.
    bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, minLim.x, std::max(minLim.x, maxLim.x));
    bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, minLim.y, std::max(minLim.y, maxLim.y));
    return bounds;
}

void TView::sizeLimits(TPoint& min, TPoint& max) {
    min = {0, 0};
    max = owner ? owner->size : TPoint{INT_MAX, INT_MAX};
}

void TView::locate(TRect& bounds) {
    bounds = withinSizeLimits(bounds);
    // The old area is taken before the change, so the redraw below covers both where the view was
    // and where it is now.
    TRect before = shadowedBounds();
    if (bounds == getBounds()) return;
    changeBounds(bounds);
    // The place the view left must be painted by what lies behind it.
    if (owner && (state & sfVisible)) drawUnderRect(before.Union(shadowedBounds()));
}

void TView::moveTo(int x, int y) {
    TRect r(x, y, x + size.x, y + size.y);
    locate(r);
}

void TView::growTo(int x, int y) {
    TRect r(origin.x, origin.y, origin.x + x, origin.y + y);
    locate(r);
}

void TView::moveGrow(TPoint p, TPoint s, const TRect& limits, TPoint minSize, TPoint maxSize, uint8_t mode) {
    s.x = std::clamp(s.x, minSize.x, std::max(minSize.x, maxSize.x));
    s.y = std::clamp(s.y, minSize.y, std::max(minSize.y, maxSize.y));
    // Some part of the view always stays inside the limits, so it can be caught again.
    p.x = std::min(std::max(p.x, limits.a.x - s.x + 1), limits.b.x - 1);
    p.y = std::min(std::max(p.y, limits.a.y - s.y + 1), limits.b.y - 1);
    // The dmLimit flags keep the whole view inside on that side instead.
    if (mode & dmLimitLoX) p.x = std::max(p.x, limits.a.x);
    if (mode & dmLimitLoY) p.y = std::max(p.y, limits.a.y);
    if (mode & dmLimitHiX) p.x = std::min(p.x, limits.b.x - s.x);
    if (mode & dmLimitHiY) p.y = std::min(p.y, limits.b.y - s.y);
    TRect r(p, p + s);
    locate(r);
}

void TView::dragView(TEvent& event, uint8_t mode, TRect& limits, TPoint minSize, TPoint maxSize) {
    setState(sfDragging, true);
    if (event.what == evMouseDown) {
        if (mode & dmDragMove) {
            // grip is the view's origin relative to the press, so the point grabbed stays under
            // the mouse as it moves.
            TPoint grip = origin - owner->makeLocal(event.mouse.where);
            while (mouseEvent(event, evMouseMove | evMouseAuto))
                moveGrow(owner->makeLocal(event.mouse.where) + grip, size, limits, minSize, maxSize, mode);
        } else {
            // grip is the distance from the press to the bottom-right corner, so that corner
            // follows the mouse while the origin stays.
            TPoint grip = size - owner->makeLocal(event.mouse.where);
            while (mouseEvent(event, evMouseMove | evMouseAuto))
                moveGrow(origin, owner->makeLocal(event.mouse.where) + grip, limits, minSize, maxSize, mode);
        }
    } else {
        // From the keyboard, events are read here until Enter keeps the result or Esc restores
        // saved. Other events and unknown keys are ignored.
        TRect saved = getBounds();
        for (;;) {
            getEvent(event);
            if (event.what != evKeyDown) continue;
            TPoint p = origin;
            TPoint s = size;
            // With both modes allowed, Shift chooses resizing; with only dmDragGrow the arrows
            // always resize.
            bool grow =
                (mode & dmDragGrow) && (!(mode & dmDragMove) || (event.keyDown.controlKeyState & kbShift));
            TPoint& target = grow ? s : p;
            switch (ctrlToArrow(event.keyDown.keyCode)) {
            case kbLeft:
                --target.x;
                break;
            case kbRight:
                ++target.x;
                break;
            case kbUp:
                --target.y;
                break;
            case kbDown:
                ++target.y;
                break;
            case kbCtrlLeft:
                target.x -= 8;
                break;
            case kbCtrlRight:
                target.x += 8;
                break;
            // Home, End, PgUp and PgDn always move the view to an edge of limits, whatever the
            // mode.
            case kbHome:
                p.x = limits.a.x;
                break;
            case kbEnd:
                p.x = limits.b.x - s.x;
                break;
            case kbPgUp:
                p.y = limits.a.y;
                break;
            case kbPgDn:
                p.y = limits.b.y - s.y;
                break;
            case kbEnter:
                setState(sfDragging, false);
                return;
            case kbEsc:
                locate(saved);
                setState(sfDragging, false);
                return;
            default:
                continue;
            }
            moveGrow(p, s, limits, minSize, maxSize, mode);
        }
    }
    setState(sfDragging, false);
}

TPoint TView::makeGlobal(TPoint source) const {
    for (const TView* v = this; v; v = v->owner)
        source += v->origin;
    return source;
}

TPoint TView::makeLocal(TPoint source) const {
    for (const TView* v = this; v; v = v->owner)
        source -= v->origin;
    return source;
}

bool TView::mouseInView(TPoint mouse) const {
    return getExtent().contains(makeLocal(mouse));
}

bool TView::containsMouse(const TEvent& event) const {
    return (state & sfVisible) && mouseInView(event.mouse.where);
}

// ---- drawing

void TView::draw() {
    TDrawBuffer b;
    b.moveChar(0, ' ', getColor(1) & 0xFF, size.x);
    writeLine(0, 0, size.x, size.y, b);
}

// The loop starts at the view itself when it is a group and keeps the outermost locked group found
// going up.
void TView::drawView() {
    // Inside a locked group the drawing waits for unlock, which draws the whole group once.
    TGroup* locked = nullptr;
    for (TGroup* g = dynamic_cast<TGroup*>(this) ? static_cast<TGroup*>(this) : owner; g; g = g->owner)
        if (g->lockFlag > 0) locked = g;
    if (locked) {
        locked->drawPending = true;
        return;
    }
    // Only a view with some row reaching the screen is drawn.
    if (exposed()) draw();
}

// Reports whether any of columns x1..x2 of row y reaches the screen, and writes cells there unless
// cells is null, with cells[0] being column cellsX. Without an owner the span goes into
// TScreen::buffer within drawClip. Otherwise it moves to owner coordinates and is clipped by the
// views in front.
bool TView::reachScreen(int x1, int x2, int y, const TScreenCell* cells, int cellsX, bool shade) const {
    if (!(state & sfVisible) || y < 0 || y >= size.y) return false;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, size.x);
    if (x1 >= x2) return false;
    if (!owner) {
        if (!(state & sfExposed)) return false;
        if (!cells) return true;
        // Only the part inside the drawing clip is written.
        int gy = origin.y + y;
        if (gy < drawClip.a.y || gy >= drawClip.b.y) return true;
        int from1 = std::max(x1, drawClip.a.x - origin.x);
        int to1 = std::min(x2, drawClip.b.x - origin.x);
        if (from1 >= to1) return true;
        x1 = from1;
        x2 = to1;
        const TScreenCell* from = cells + (x1 - cellsX);
        if (!shade) {
            TScreen::buffer.write(origin.x + x1, origin.y + y, x2 - x1, from);
            return true;
        }
        // In a shadow the characters stay and only the attribute becomes shadowAttr.
        std::vector<TScreenCell> shaded(from, from + (x2 - x1));
        for (TScreenCell& c : shaded)
            c.attr = shadowAttr;
        TScreen::buffer.write(origin.x + x1, origin.y + y, x2 - x1, shaded.data());
        return true;
    }
    // In the owner's coordinates, leave out the spans covered by the views in front of this one and shade
    // the spans that lie in their shadows.
    struct Clipper {
        const TView* self;
        const TScreenCell* cells;
        int cellsX;
        int y;
        bool pass(const TView* v, int a, int b, bool shaded) const {
            if (a >= b) return false;
            // The owner's list is walked from first up to self, so every view met lies in front of
            // this one.
            for (; v != self; v = v->next) {
                if (!(v->state & sfVisible)) continue;
                int top = v->origin.y;
                int bottom = top + v->size.y;
                int left = v->origin.x;
                int right = left + v->size.x;
                // A sibling covering this row splits the span at its edges. Keeping both results,
                // rather than one ||, lets the right part be written even when the left part
                // already reached the screen.
                if (y >= top && y < bottom && right > a && left < b) {
                    // Both sides are passed on, whatever the first answers.
                    bool leftReaches = pass(v, a, std::min(left, b), shaded);
                    bool rightReaches = pass(v, std::max(right, a), b, shaded);
                    return leftReaches || rightReaches;
                }
                int shadeA = 0;
                int shadeB = 0;
                if (v->state & sfShadow) {
                    // A shadow is a strip shadowSize.x wide on the right, starting shadowSize.y
                    // rows below the top. Below the view it is a strip shadowSize.y rows high,
                    // shifted shadowSize.x to the right.
                    if (y >= top + shadowSize.y && y < bottom) {
                        shadeA = right;
                        shadeB = right + shadowSize.x;
                    } else if (y >= bottom && y < bottom + shadowSize.y) {
                        shadeA = left + shadowSize.x;
                        shadeB = right + shadowSize.x;
                    }
                }
                if (shadeB > a && shadeA < b && shadeA < shadeB) {
                    // The span is cut at the shadow's edges and the middle goes on marked shaded.
                    // The search resumes after v, since v itself does not cover this row.
                    bool beforeShadow = pass(v->next, a, std::min(shadeA, b), shaded);
                    bool inShadow = pass(v->next, std::max(shadeA, a), std::min(shadeB, b), true);
                    bool afterShadow = pass(v->next, std::max(shadeB, a), b, shaded);
                    return beforeShadow || inShadow || afterShadow;
                }
            }
            // Once past every view in front, the span is handed to the owner, which clips it
            // against its own siblings in turn.
            return self->owner->reachScreen(a, b, y, cells, cellsX, shaded);
        }
    };
    // cellsX moves with the span, so cells + (x1 - cellsX) points at the same cell in either
    // coordinate system.
    Clipper clipper{this, cells, cellsX + origin.x, y + origin.y};
    return clipper.pass(owner->first(), x1 + origin.x, x2 + origin.x, shade);
}

TRect TView::shadowedBounds() const {
    TRect r = getBounds();
    if (state & sfShadow) r.b += shadowSize;
    return r;
}

// The area is made global because drawClip is compared with screen positions. drawClip is restored
// afterwards, so later drawing is not limited.
void TView::drawUnderRect(const TRect& r) const {
    if (!owner) return;
    TPoint at = owner->makeGlobal({0, 0});
    TRect area = r;
    area.move(at.x, at.y);
    // Only the cells of the area change, so what views wrote outside it (texts drawn over them) stays.
    TRect saved = drawClip;
    drawClip.intersect(area);
    owner->drawView();
    drawClip = saved;
}

bool TView::exposed() const {
    if (!(state & sfExposed)) return false;
    for (int y = 0; y < size.y; ++y)
        if (reachScreen(0, size.x, y, nullptr, 0)) return true;
    return false;
}

void TView::writeCells(int x, int y, int count, const TScreenCell* cells) {
    if (count > 0) reachScreen(x, x + count, y, cells, x);
}

void TView::writeBuf(int x, int y, int w, int h, const TDrawBuffer& b) {
    writeBuf(x, y, w, h, b.data());
}

void TView::writeBuf(int x, int y, int w, int h, const TScreenCell* cells) {
    for (int row = 0; row < h; ++row)
        writeCells(x, y + row, w, cells + static_cast<ptrdiff_t>(row) * w);
}

void TView::writeLine(int x, int y, int w, int h, const TDrawBuffer& b) {
    // Every row repeats the same buffer line, so one line can fill a rectangle.
    for (int row = 0; row < h; ++row)
        writeCells(x, y + row, w, b.data());
}

void TView::writeChar(int x, int y, TCellChar c, uint8_t color, int count) {
    TDrawBuffer b;
    b.moveChar(0, c, mapColor(color), count);
    writeLine(x, y, count, 1, b);
}

void TView::writeStr(int x, int y, std::string_view str, uint8_t color) {
    TDrawBuffer b;
    int n = b.moveStr(0, str, mapColor(color));
    writeLine(x, y, n, 1, b);
}

TPalette& TView::getPalette() const {
    static TPalette empty;
    return empty;
}

// From this view up, each non-empty palette maps the index further; an index of 0 or past a
// palette's end gives errorAttr. TStaticText's palette turns 1 into 6, which its owner's palette
// then maps.
uint8_t TView::mapColor(uint8_t index) const {
    if (index == 0) return errorAttr;
    for (const TView* v = this; v; v = v->owner) {
        const TPalette& p = v->getPalette();
        if (p.size() == 0) continue;
        if (index > p.size()) return errorAttr;
        index = p[index];
        if (index == 0) return errorAttr;
    }
    return index;
}

// The low byte and a non-zero high byte are mapped separately: 0x0301 maps entries 1 and 3 into
// the low and high attributes.
TAttrPair TView::getColor(uint16_t color) const {
    TAttrPair result = mapColor(static_cast<uint8_t>(color & 0xFF));
    if (color >> 8) result |= static_cast<TAttrPair>(mapColor(static_cast<uint8_t>(color >> 8)) << 8);
    return result;
}

// ---- cursor

void TView::showCursor() {
    setState(sfCursorVis, true);
}
void TView::hideCursor() {
    setState(sfCursorVis, false);
}
void TView::normalCursor() {
    setState(sfCursorIns, false);
}
void TView::blockCursor() {
    setState(sfCursorIns, true);
}
void TView::setCursor(int x, int y) {
    cursor = {x, y};
}

void TView::resetCursor() {
    TScreenBuffer& screen = TScreen::buffer;
    // The cursor is hidden first, so any check below that fails leaves it hidden.
    screen.cursorVisible = false;
    if ((state & (sfVisible | sfCursorVis | sfFocused)) != (sfVisible | sfCursorVis | sfFocused)) return;
    if (!getExtent().contains(cursor)) return;
    // Shown only where the cell itself reaches the screen.
    if (!reachScreen(cursor.x, cursor.x + 1, cursor.y, nullptr, 0)) return;
    screen.cursor = makeGlobal(cursor);
    screen.cursorVisible = true;
    screen.cursorInsert = state & sfCursorIns;
}

// ---- events

void TView::handleEvent(TEvent& event) {
    // A press on an enabled, selectable view that is not yet selected selects it. The press is
    // consumed unless ofFirstClick lets the view act on it as well.
    if (event.what == evMouseDown && !(state & (sfSelected | sfDisabled)) && (options & ofSelectable)) {
        select();
        if (!(options & ofFirstClick)) clearEvent(event);
    }
}

void TView::clearEvent(TEvent& event) {
    // message() returns this infoPtr, the handling view, to its caller.
    event.what = evNothing;
    event.message.infoPtr = this;
}

void TView::getEvent(TEvent& event) {
    if (owner)
        owner->getEvent(event);
    else
        event.what = evNothing;
}

void TView::putEvent(TEvent& event) {
    if (owner) owner->putEvent(event);
}

bool TView::eventAvail() {
    TEvent event;
    getEvent(event);
    if (event.what != evNothing) putEvent(event);
    return event.what != evNothing;
}

// Waits for an event in mask or a release. Returns true while the button stays down and false on
// release.
bool TView::mouseEvent(TEvent& event, uint16_t mask) {
    do {
        getEvent(event);
        // Without input to come (a scripted test) the button counts as released.
        if (event.what == evNothing && TScreen::driver && TScreen::driver->inputExhausted()) return false;
    } while (!(event.what & (mask | evMouseUp)));
    return event.what != evMouseUp;
}

uint16_t TView::execute() {
    return cmCancel;
}

void TView::endModal(uint16_t command) {
    // The request is passed to the top view; a call on the top view itself does nothing.
    if (TView* top = TopView(); top && top != this) top->endModal(command);
}

bool TView::valid(uint16_t) {
    return true;
}

// While dragging, hcDragging is reported instead of the view's own context; TStatusLine::update
// reads it from the top view.
uint16_t TView::getHelpCtx() {
    return (state & sfDragging) ? static_cast<uint16_t>(hcDragging) : helpCtx;
}

size_t TView::dataSize() {
    return 0;
}
void TView::getData(void*) {}
void TView::setData(void*) {}

// ---- state

void TView::setState(uint16_t aState, bool enable) {
    // The bit changes even without an owner; the redraws and notices below happen only inside one.
    if (enable)
        state |= aState;
    else
        state &= ~aState;
    if (!owner) return;
    switch (aState) {
    case sfVisible:
        // A view can only be exposed while its owner is.
        if (owner->state & sfExposed) setState(sfExposed, enable);
        // A shadow falls on what lies behind, so the owner draws when a view with one comes or goes.
        if (enable && !(state & sfShadow))
            drawView();
        else
            drawUnderRect(shadowedBounds());
        if (options & ofSelectable) owner->resetCurrent();
        break;
    case sfShadow:
        // The union of the view's bounds and its shadowed rectangle is redrawn by what lies under
        // it, so the shadow appears or disappears.
        drawUnderRect(getBounds().Union(TRect(origin, origin + size + shadowSize)));
        break;
    case sfFocused:
        // The owner is told that the view gained or lost the focus, with the view as info.
        message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
        break;
    default:
        break;
    }
}

void TView::show() {
    if (!(state & sfVisible)) setState(sfVisible, true);
}

void TView::hide() {
    if (state & sfVisible) setState(sfVisible, false);
}

void TView::select() {
    if (!(options & ofSelectable)) return;
    // ofTopSelect brings the view to the front; otherwise the owner makes it current.
    if (options & ofTopSelect)
        makeFirst();
    else if (owner)
        owner->setCurrent(this, TGroup::normalSelect);
}

bool TView::focus() {
    // Views that are selected or modal, and views without an owner, count as focused. Owners are
    // focused first, so the chain is selected top down. A current sibling with ofValidate can
    // refuse to let go, and then nothing is selected.
    if ((state & (sfSelected | sfModal)) != 0 || !owner) return true;
    if (!owner->focus()) return false;
    TView* current = owner->current;
    if (current && (current->options & ofValidate) && !current->valid(cmReleasedFocus)) return false;
    select();
    return true;
}

void TView::makeFirst() {
    if (owner) putInFrontOf(owner->first());
}

void TView::putInFrontOf(TView* target) {
    // Nothing happens without an owner, when target is the view itself or the view just after it,
    // or when target has another owner.
    if (!owner || target == this || target == nextView() || (target && target->owner != owner)) return;
    owner->unlink(this);
    owner->link(this, target);
    if (state & sfVisible) {
        // A shadowed view redraws the area under it, since its shadow now falls on different
        // views.
        if (state & sfShadow)
            drawUnderRect(shadowedBounds());
        else
            drawView();
    }
    if (options & ofSelectable) owner->resetCurrent();
}

TView* TView::prev() const {
    const TView* p = this;
    // The siblings form a ring through next, so prev walks once round it.
    while (p->next != this)
        p = p->next;
    return const_cast<TView*>(p);
}

TView* TView::nextView() const {
    return owner && this != owner->last ? next : nullptr;
}

TView* TView::prevView() const {
    return owner && this != owner->first() ? prev() : nullptr;
}

TView* TView::TopView() const {
    if (theTopView) return theTopView;
    const TView* p = this;
    while (p && !(p->state & sfModal))
        p = p->owner;
    return const_cast<TView*>(p);
}

// ---- commands

bool TView::commandEnabled(uint16_t command) {
    // Commands above 255 count as always enabled.
    return command > 255 || curCommandSet.has(command);
}

void TView::enableCommand(uint16_t command) {
    if (!curCommandSet.has(command) && command <= 255) commandSetChanged = true;
    curCommandSet.enableCmd(command);
}

void TView::disableCommand(uint16_t command) {
    if (curCommandSet.has(command)) commandSetChanged = true;
    curCommandSet.disableCmd(command);
}

void TView::enableCommands(const TCommandSet& commands) {
    if (!((curCommandSet | commands) == curCommandSet)) commandSetChanged = true;
    curCommandSet.enableCmd(commands);
}

void TView::disableCommands(const TCommandSet& commands) {
    if (!(curCommandSet & commands).isEmpty()) commandSetChanged = true;
    curCommandSet.disableCmd(commands);
}

void TView::getCommands(TCommandSet& commands) {
    commands = curCommandSet;
}

void TView::setCommands(const TCommandSet& commands) {
    if (!(commands == curCommandSet)) commandSetChanged = true;
    curCommandSet = commands;
}

void* message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr) {
    if (!receiver) return nullptr;
    TEvent event;
    event.what = what;
    event.message.command = command;
    event.message.infoPtr = infoPtr;
    receiver->handleEvent(event);
    // A handled event returns infoPtr, which clearEvent sets to the handling view. An unhandled
    // event, or a null receiver, gives nullptr.
    return event.what == evNothing ? event.message.infoPtr : nullptr;
}
