// TGroup: subview list, event phases, modal execution and focus movement.
#include "tv/group.h"

#include "tv/screen.h"
#include "tv/screen_driver.h"

namespace {

// Keyboard and command events go through three phases that center on the current view, mouse
// events go to the view under the pointer, and all other events go to every subview.
constexpr uint16_t focusedEvents = evKeyboard | evCommand;
constexpr uint16_t positionalEvents = evMouse;

bool inputExhausted() {
    // This is true only when a driver exists and reports that its input has run out.
    return TScreen::driver && TScreen::driver->inputExhausted();
}

} // namespace

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
    options |= ofSelectable;
    // A group takes every event class and leaves the filtering to its subviews.
    eventMask = 0xFFFF;
}

TGroup::~TGroup() {
    // The group leaves its owner before its subviews are destroyed.
    if (owner) owner->remove(this);
    destroySubViews();
}

void TGroup::destroySubViews() {
    // Nothing draws while the subviews go; whoever shows the group again redraws it.
    ++lockFlag;
    // current is cleared first so it never points at a deleted view.
    current = nullptr;
    while (last) {
        TView* p = last;
        unlink(p);
        // Clearing owner before delete stops a subview group's destructor from calling remove on
        // this group.
        p->owner = nullptr;
        delete p;
    }
    // lockFlag is decremented directly rather than through unlock, and drawPending is cleared, so
    // no redraw follows.
    --lockFlag;
    drawPending = false;
}

void TGroup::shutDown() {
    destroySubViews();
    TView::shutDown();
}

// ---- the subview list

void TGroup::link(TView* p, TView* target) {
    // The subviews form a circular list through next, with last->next as the first view. With a
    // target, p goes just before it; without one, p is appended and becomes last.
    p->owner = this;
    if (target) {
        TView* before = target->prev();
        p->next = before->next;
        before->next = p;
    } else {
        if (!last) {
            p->next = p;
        } else {
            p->next = last->next;
            last->next = p;
        }
        last = p;
    }
}

void TGroup::unlink(TView* p) {
    if (!last) return;
    TView* before = p->prev();
    // A view that is its own predecessor is the only one in the list, which then becomes empty.
    if (before == p) {
        last = nullptr;
    } else {
        before->next = p->next;
        if (last == p) last = before;
    }
    p->next = nullptr;
}

void TGroup::insert(TView* p) {
    // Inserting before the first view puts p at the front of the list, so it is drawn over the
    // others.
    insertBefore(p, first());
}

void TGroup::insertBefore(TView* p, TView* target) {
    // A null view, one that already has an owner, and a target in another group are all ignored.
    if (!p || p->owner || (target && target->owner != this)) return;
    if (p->options & ofCenterX) p->origin.x = (size.x - p->size.x) / 2;
    if (p->options & ofCenterY) p->origin.y = (size.y - p->size.y) / 2;
    uint16_t saveState = p->state;
    // The view is hidden while it is linked, then shown so that show can draw and expose it in its
    // new place.
    p->state &= ~sfVisible;
    link(p, target);
    if (saveState & sfVisible) p->show();
    if (saveState & sfActive) p->setState(sfActive, true);
}

void TGroup::remove(TView* p) {
    if (!p || p->owner != this) return;
    uint16_t saveState = p->state;
    p->hide();
    unlink(p);
    if (current == p) current = nullptr;
    p->owner = nullptr;
    // The sfVisible bit from before removal is restored and sfExposed is cleared, so a view that
    // was visible shows again when it is reinserted.
    p->state = static_cast<uint16_t>((saveState & sfVisible) | (p->state & ~(sfVisible | sfExposed)));
}

int TGroup::subViewCount() const {
    int n = 0;
    firstThat([&n](TView*) {
        ++n;
        return false;
    });
    return n;
}

TView* TGroup::at(int index) const {
    // index counts down once per visited view, so at(2) matches the third view from the front.
    return firstThat([&index](TView*) { return index-- == 0; });
}

int TGroup::indexOf(const TView* p) const {
    int i = 0;
    // i grows only for views that do not match, so it ends at p's position; -1 means p is not a
    // subview.
    return firstThat([&](TView* v) { return v == p || (++i, false); }) ? i : -1;
}

TView* TGroup::firstMatch(uint16_t aState, uint16_t aOptions) const {
    // All requested bits must be set; masks of zero match the first view.
    return firstThat(
        [=](TView* p) { return (p->state & aState) == aState && (p->options & aOptions) == aOptions; });
}

// ---- drawing

void TGroup::draw() {
    if (!last) return;
    // Back to front; clipping keeps each view to what it shows anyway.
    TView* p = last;
    do {
        TView* before = p->prev();
        p->drawView();
        p = before;
    } while (p != last);
}

void TGroup::redraw() {
    draw();
}

void TGroup::lock() {
    ++lockFlag;
}

void TGroup::unlock() {
    // A redraw happens only at the outermost unlock and only if one is pending; an unlock without
    // a matching lock is ignored.
    if (lockFlag > 0 && --lockFlag == 0 && drawPending) {
        drawPending = false;
        drawView();
    }
}

// ---- events

void TGroup::doHandleEvent(TView* p, TEvent& event) {
    // Disabled views still receive broadcasts, but no mouse, key or command events.
    if (!p || ((p->state & sfDisabled) && (event.what & (positionalEvents | focusedEvents)))) return;
    switch (phase) {
    case phPreProcess:
        if (!(p->options & ofPreProcess)) return;
        break;
    case phPostProcess:
        if (!(p->options & ofPostProcess)) return;
        break;
    default:
        break;
    }
    // Once a handler clears the event, what becomes evNothing and every later view skips it.
    if (event.what & p->eventMask) p->handleEvent(event);
}

void TGroup::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what & focusedEvents) {
        phase = phPreProcess;
        forEach([&](TView* p) { doHandleEvent(p, event); });
        phase = phFocused;
        doHandleEvent(current, event);
        phase = phPostProcess;
        forEach([&](TView* p) { doHandleEvent(p, event); });
        phase = phFocused;
    } else if (event.what & positionalEvents) {
        phase = phFocused;
        // The search runs from the front, so the frontmost view under the pointer gets the event;
        // with none, doHandleEvent returns at once.
        doHandleEvent(firstThat([&](TView* p) { return p->containsMouse(event); }), event);
    } else if (event.what != evNothing) {
        phase = phFocused;
        forEach([&](TView* p) { doHandleEvent(p, event); });
    }
}

uint16_t TGroup::execView(TView* p) {
    if (!p) return cmCancel;
    uint16_t saveOptions = p->options;
    TGroup* saveOwner = p->owner;
    TView* saveTopView = theTopView;
    TView* saveCurrent = current;
    TCommandSet saveCommands;
    getCommands(saveCommands);
    // p is made modal, not selectable and current, and an unowned p is inserted only for the run.
    // Everything is restored afterwards in reverse order.
    theTopView = p;
    p->options &= ~ofSelectable;
    p->setState(sfModal, true);
    setCurrent(p, enterSelect);
    if (!saveOwner) insert(p);
    uint16_t result = p->execute();
    if (!saveOwner) remove(p);
    setCurrent(saveCurrent, leaveSelect);
    p->setState(sfModal, false);
    p->options = saveOptions;
    theTopView = saveTopView;
    setCommands(saveCommands);
    return result;
}

uint16_t TGroup::execute() {
    do {
        endState = 0;
        do {
            TEvent event;
            getEvent(event);
            // This exit returns cmCancel without asking valid.
            if (event.what == evNothing && inputExhausted()) {
                // A script that ran out of input cancels what still waits for it.
                endState = cmCancel;
                return endState;
            }
            handleEvent(event);
            // An event that no view cleared goes to eventError, which passes it up through the
            // owners.
            if (event.what != evNothing) eventError(event);
        } while (endState == 0);
    } while (!valid(endState));
    return endState;
}

void TGroup::endModal(uint16_t command) {
    // Only a modal group records the result; any other group passes it on to TView::endModal.
    if (state & sfModal)
        endState = command;
    else
        TView::endModal(command);
}

void TGroup::eventError(TEvent& event) {
    if (owner) owner->eventError(event);
}

bool TGroup::valid(uint16_t command) {
    // cmReleasedFocus asks only the current view, and only when it has ofValidate set. Any other
    // command needs every subview to agree, and asking stops at the first refusal.
    if (command == cmReleasedFocus)
        return !current || !(current->options & ofValidate) || current->valid(command);
    return !firstThat([command](TView* p) { return !p->valid(command); });
}

// ---- state and geometry

void TGroup::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    if (aState & (sfActive | sfDragging)) {
        lock();
        // The subviews change state between lock and unlock.
        forEach([=](TView* p) { p->setState(aState, enable); });
        unlock();
    }
    if ((aState & sfFocused) && current) current->setState(sfFocused, enable);
    if (aState & sfExposed) {
        forEach([=](TView* p) {
            // Only visible subviews receive sfExposed.
            if (p->state & sfVisible) p->setState(sfExposed, enable);
        });
    }
}

void TGroup::changeBounds(const TRect& bounds) {
    TPoint delta = (bounds.b - bounds.a) - size;
    // A move with the same size keeps subviews at the same local places, so only the group is
    // redrawn.
    if (delta == TPoint{0, 0}) {
        setBounds(bounds);
        drawView();
        return;
    }
    setBounds(bounds);
    lock();
    forEach([delta](TView* p) {
        TRect r;
        // Each subview derives its new bounds from the size change through calcBounds. drawPending
        // then forces one redraw when the outermost unlock runs.
        p->calcBounds(r, delta);
        p->changeBounds(r);
    });
    drawPending = true;
    unlock();
}

uint16_t TGroup::getHelpCtx() {
    // The current view's help context is used, falling back to the group's own when it has none.
    uint16_t h = current ? current->getHelpCtx() : static_cast<uint16_t>(hcNoContext);
    return h == hcNoContext ? TView::getHelpCtx() : h;
}

size_t TGroup::dataSize() {
    size_t n = 0;
    forEach([&n](TView* p) { n += p->dataSize(); });
    return n;
}

void TGroup::getData(void* rec) {
    if (!last) return;
    char* at = static_cast<char*>(rec);
    // Records are laid out starting from last and walking backwards; setData uses the same order
    // and dataSize offsets, so one record layout serves both.
    TView* p = last;
    do {
        p->getData(at);
        at += p->dataSize();
        p = p->prev();
    } while (p != last);
}

void TGroup::setData(void* rec) {
    if (!last) return;
    char* at = static_cast<char*>(rec);
    TView* p = last;
    do {
        p->setData(at);
        at += p->dataSize();
        p = p->prev();
    } while (p != last);
}

// ---- focus

TView* TGroup::findNext(bool forwards) const {
    if (!current) return nullptr;
    TView* p = current;
    // Views that are hidden, disabled or not selectable are skipped; nullptr means no other view
    // qualifies.
    do {
        // Subviews lie front to back, so insertion order runs backwards through the list.
        p = forwards ? p->next : p->prev();
    } while (p != current &&
             !(((p->state & (sfVisible | sfDisabled)) == sfVisible) && (p->options & ofSelectable)));
    return p != current ? p : nullptr;
}

bool TGroup::focusNext(bool forwards) {
    TView* p = findNext(forwards);
    // True is returned when there is nothing to move to.
    return p ? p->focus() : true;
}

void TGroup::selectNext(bool forwards) {
    if (TView* p = findNext(forwards)) p->select();
}

void TGroup::focusView(TView* p, bool enable) {
    // Views receive focus only while the group itself is focused.
    if ((state & sfFocused) && p) p->setState(sfFocused, enable);
}

void TGroup::setCurrent(TView* p, selectMode mode) {
    if (current == p) return;
    lock();
    focusView(current, false);
    // enterSelect keeps the old view selected, and leaveSelect does not select the new one;
    // execView uses these modes around a modal run.
    if (mode != enterSelect && current) current->setState(sfSelected, false);
    if (mode != leaveSelect && p) p->setState(sfSelected, true);
    focusView(p, true);
    current = p;
    unlock();
}

void TGroup::resetCurrent() {
    // The first visible, selectable view from the front becomes current.
    setCurrent(firstMatch(sfVisible, ofSelectable), normalSelect);
}
