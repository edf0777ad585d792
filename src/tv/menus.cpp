// Menu items, their composition, and the menu bar and boxes that show and run them.
#include "tv/menus.h"

#include <algorithm>
#include <cctype>

#include "tv/group.h"
#include "tv/screen.h"
#include "tv/screen_driver.h"

namespace {

// CP437 glyphs of the menu box: single frame, tees for separators and the submenu arrow.
constexpr TCellChar boxTopLeft = 0xDA, boxTopRight = 0xBF, boxBottomLeft = 0xC0, boxBottomRight = 0xD9;
constexpr TCellChar boxHorizontal = 0xC4, boxVertical = 0xB3, boxTeeLeft = 0xC3, boxTeeRight = 0xB4;
constexpr TCellChar subMenuArrow = 0x10;

// Returns false when no screen driver is installed, so execute keeps polling on empty events; it
// ends a menu only when the driver says no more input will come, which keeps the loop from
// spinning forever.
bool inputExhausted() {
    return TScreen::driver && TScreen::driver->inputExhausted();
}

// Follows next links to the end of the chain; i must not be null, and the walk takes one step per
// item.
TMenuItem* lastItem(TMenuItem* i) {
    while (i->next)
        i = i->next;
    return i;
}

} // namespace

// ---- items and their composition

TMenuItem::TMenuItem(std::string_view aName, uint16_t aCommand, uint16_t aKeyCode, uint16_t aHelpCtx,
                     std::string_view p, TMenuItem* aNext)
    : next(aNext), name(aName), command(aCommand), disabled(!TView::commandEnabled(aCommand)),
      keyCode(aKeyCode), helpCtx(aHelpCtx), param(p), subMenu(nullptr) {}

// A submenu item has command 0 and is never disabled, so updateMenu recurses into its menu instead
// of checking a command. The destructor deletes aSubMenu, so it must come from new.
TMenuItem::TMenuItem(std::string_view aName, uint16_t aKeyCode, TMenu& aSubMenu, uint16_t aHelpCtx,
                     TMenuItem* aNext)
    : next(aNext), name(aName), command(0), disabled(false), keyCode(aKeyCode), helpCtx(aHelpCtx),
      subMenu(&aSubMenu) {}

// Only the submenu is deleted, not next: the TMenu that holds the chain deletes each item in turn.
TMenuItem::~TMenuItem() {
    delete subMenu;
}

// Walks to the last link of this chain first, so it works on any item of the chain, at the cost of
// one step per item.
void TMenuItem::append(TMenuItem* aNext) {
    lastItem(this)->next = aNext;
}

// Only the first '~' counts. "~F~ile" gives 'F' and "Save ~a~s" gives 'A'. A name ending in '~', a
// name with no '~', or a separator gives 0.
char TMenuItem::hotLetter() const {
    size_t at = name.find('~');
    return at != std::string::npos && at + 1 < name.size()
               ? static_cast<char>(std::toupper(static_cast<unsigned char>(name[at + 1])))
               : 0;
}

// The new TMenu starts empty and is owned by this item through the TMenuItem destructor; operator+
// fills it.
TSubMenu::TSubMenu(std::string_view aName, uint16_t aKeyCode, uint16_t aHelpCtx)
    : TMenuItem(aName, aKeyCode, *new TMenu, aHelpCtx) {}

// The last link of the chain is expected to be a submenu, because its subMenu is used without a
// check. The first item added also becomes the default. In (File + Edit) + Undo, Undo lands in
// Edit's menu.
TSubMenu& operator+(TSubMenu& s, TMenuItem& i) {
    // Items go into the last submenu of the chain.
    TMenuItem* sub = &s;
    while (sub->next)
        sub = sub->next;
    TMenu* m = sub->subMenu;
    if (!m->items) {
        m->items = &i;
        m->deflt = &i;
    } else {
        lastItem(m->items)->next = &i;
    }
    return s;
}

// Chains s2 after s1 at the top level; items added afterwards go into s2's menu.
TSubMenu& operator+(TSubMenu& s1, TSubMenu& s2) {
    s1.append(&s2);
    return s1;
}

TMenuItem& operator+(TMenuItem& i1, TMenuItem& i2) {
    i1.append(&i2);
    return i1;
}

// The empty name is what makes isSeparator true; the command and key are never matched.
TMenuItem& newLine() {
    return *new TMenuItem("", cmValid, kbNoKey, hcNoContext);
}

// next is read before each delete. Each item deletes its own submenu, so deleting the top menu
// frees the whole tree.
TMenu::~TMenu() {
    while (items) {
        TMenuItem* following = items->next;
        delete items;
        items = following;
    }
}

// ---- the menu view

TMenuView::TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParent)
    : TView(bounds), parentMenu(aParent), menu(aMenu) {
    // Broadcasts must reach handleEvent so that cmCommandSetChanged can refresh the disabled
    // flags.
    eventMask |= evBroadcast;
}

TPalette& TMenuView::getPalette() const {
    // Normal, disabled and shortcut text; selected normal, selected disabled and selected shortcut.
    static TPalette palette("\x02\x03\x04\x05\x06\x07", 6);
    return palette;
}

// Looks from this view up through its parents, so the current item of the innermost open menu
// gives the context. The view's own helpCtx is used only when no menu in the chain has a current
// item.
uint16_t TMenuView::getHelpCtx() {
    for (const TMenuView* m = this; m; m = m->parentMenu)
        if (m->current) return m->current->helpCtx;
    return helpCtx;
}

// Separators are skipped and submenu items keep their flag. A command item's flag follows
// commandEnabled. The result is true when any item anywhere in the tree changed, so callers redraw
// only then.
bool TMenuView::updateMenu(TMenu* m) {
    bool changed = false;
    if (!m) return changed;
    for (TMenuItem* i = m->items; i; i = i->next) {
        if (i->isSeparator()) continue;
        if (i->subMenu) {
            changed |= updateMenu(i->subMenu);
        } else if (bool disabled = !commandEnabled(i->command); disabled != i->disabled) {
            i->disabled = disabled;
            changed = true;
        }
    }
    return changed;
}

TMenuItem* TMenuView::findItem(char ch) const {
    // Upper-cased to match hotLetter. The check for 0 matters: every item without a hot letter
    // reports 0 and would otherwise match.
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!menu || ch == 0) return nullptr;
    for (TMenuItem* i = menu->items; i; i = i->next)
        if (!i->isSeparator() && !i->disabled && i->hotLetter() == ch) return i;
    return nullptr;
}

TMenuItem* TMenuView::subMenuByKey(uint16_t keyCode) const {
    // kbNoKey is refused so that submenus without a key of their own never match.
    if (!menu || keyCode == kbNoKey) return nullptr;
    for (TMenuItem* i = menu->items; i; i = i->next)
        if (i->subMenu && i->keyCode == keyCode) return i;
    return nullptr;
}

// Searches depth-first in list order, and the first match wins. Submenu items' own keys are left
// to subMenuByKey. A disabled item can be returned, so callers check commandEnabled.
TMenuItem* TMenuView::hotKey(uint16_t keyCode) const {
    struct Finder {
        static TMenuItem* find(TMenu* m, uint16_t key) {
            for (TMenuItem* i = m ? m->items : nullptr; i; i = i->next) {
                if (i->isSeparator()) continue;
                if (i->subMenu) {
                    if (TMenuItem* found = find(i->subMenu, key)) return found;
                } else if (i->keyCode != kbNoKey && i->keyCode == key) {
                    return i;
                }
            }
            return nullptr;
        }
    };
    return keyCode == kbNoKey ? nullptr : Finder::find(menu, keyCode);
}

TMenuItem* TMenuView::itemAt(TPoint local) const {
    // Separators are skipped, so a mouse over a separator line gives null and leaves current as it
    // is.
    for (TMenuItem* i = menu ? menu->items : nullptr; i; i = i->next)
        if (!i->isSeparator() && getItemRect(i).contains(local)) return i;
    return nullptr;
}

// Steps at least once and wraps at both ends, skipping separators. It stops early when it comes
// back to start. Example: with A, separator, B and current A, forwards gives B and backwards wraps
// to B. With no current, stepping starts from the first item.
void TMenuView::moveCurrent(bool forwards) {
    if (!menu || !menu->items) return;
    // The items form a list; stepping backwards means finding the item before.
    TMenuItem* start = current ? current : menu->items;
    TMenuItem* i = start;
    do {
        if (forwards) {
            i = i->next ? i->next : menu->items;
        } else {
            // The list links only forwards, so the item before is found by walking from the head;
            // from the head it wraps to the last item.
            TMenuItem* before = menu->items;
            if (i == menu->items)
                before = lastItem(menu->items);
            else
                while (before->next != i)
                    before = before->next;
            i = before;
        }
    } while (i->isSeparator() && i != start);
    current = i;
}

// Prefers the menu's default item unless that is a separator. Otherwise it takes the first item,
// stepping forward past a leading separator.
void TMenuView::initCurrent() {
    current = menu ? menu->deflt : nullptr;
    if (current && current->isSeparator()) current = nullptr;
    if (!current && menu && menu->items) {
        current = menu->items;
        if (current->isSeparator()) moveCurrent(true);
    }
}

bool TMenuView::mouseInParents(TPoint where) const {
    for (const TMenuView* m = parentMenu; m; m = m->parentMenu)
        if (m->mouseInView(where)) return true;
    return false;
}

// The event is queued again so the parent's loop reads it next. The flag tells the parent that the
// box ended this way, and the 0 result means nothing was chosen. parentMenu must be set; every
// caller checks it.
uint16_t TMenuView::passBack(TEvent& event) {
    putEvent(event);
    parentMenu->passedBack = true;
    return 0;
}

TMenuBox* TMenuView::newSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu) {
    return new TMenuBox(bounds, aMenu, aParentMenu);
}

// A bar puts the box's corner just below the item, and a box puts it three columns left of its own
// right edge, on the item's row. Example: a bar at (0,0) with an item at x 1..7 gives (1,1). The
// zero-size rect is resized by the TMenuBox constructor. passedBack is cleared first so that a
// flag left by an earlier box does not count. The box runs modally and is deleted afterwards; the
// menu it showed stays with the item.
uint16_t TMenuView::openSubMenu() {
    if (!owner) return 0;
    TRect item = getItemRect(current);
    TPoint at = isBar() ? TPoint{origin.x + item.a.x, origin.y + item.b.y}
                        : TPoint{origin.x + size.x - 3, origin.y + item.a.y};
    TMenuBox* box = newSubView(TRect(at, at), current->subMenu, this);
    passedBack = false;
    uint16_t result = owner->execView(box);
    delete box;
    return result;
}

uint16_t TMenuView::execute() {
    if (!menu) return 0;
    // Disabled flags are brought up to date before anything is drawn or chosen.
    updateMenu(menu);
    initCurrent();
    // A bar opens the box of its current item while this holds (after a click, Down, Enter or a letter).
    bool autoOpen = !isBar();
    bool boxOpen = false;
    drawView();
    uint16_t result = 0;
    // Returns true only for an enabled command item, leaving its command in result. A submenu item
    // only becomes current and sets autoOpen. A disabled item becomes current but ends nothing.
    auto choose = [&](TMenuItem* item) -> bool {
        if (!item || item->isSeparator()) return false;
        current = item;
        if (item->subMenu) {
            autoOpen = true;
            return false;
        }
        if (item->disabled) return false;
        result = item->command;
        return true;
    };
    for (;;) {
        if (isBar() && autoOpen && current && current->subMenu && !boxOpen) {
            drawView();
            boxOpen = true;
            result = openSubMenu();
            boxOpen = false;
            if (result) break;
            // Ended without a choice: by Esc the bar stays without a box; a handed-back event decides.
            autoOpen = passedBack;
            drawView();
        }
        TEvent e;
        getEvent(e);
        if (e.what == evNothing) {
            if (inputExhausted()) break;
            continue;
        }
        bool done = false;
        // Moving over an item makes it current, pressing on a bar item arms autoOpen, and
        // releasing over an item chooses it. Outside this view but over an ancestor, the event
        // goes back up (auto-repeats excepted) so the ancestor tracks the mouse. A press outside
        // every menu is handed up box by box until the bar ends.
        if (e.what & (evMouseDown | evMouseMove | evMouseAuto | evMouseUp)) {
            if (mouseInView(e.mouse.where)) {
                TMenuItem* item = itemAt(makeLocal(e.mouse.where));
                if (item != current && item) {
                    current = item;
                    drawView();
                }
                if (e.what == evMouseDown && isBar() && item) autoOpen = true;
                if (e.what == evMouseUp && item) done = choose(item);
            } else if (parentMenu && mouseInParents(e.mouse.where)) {
                if (e.what != evMouseAuto) return passBack(e);
            } else if (e.what == evMouseDown) {
                // A click outside every menu closes them all.
                if (parentMenu) return passBack(e);
                break;
            }
        } else if (e.what == evKeyDown) {
            uint16_t key = ctrlToArrow(e.keyDown.keyCode);
            if (isBar()) {
                switch (key) {
                case kbLeft:
                    moveCurrent(false);
                    drawView();
                    break;
                case kbRight:
                    moveCurrent(true);
                    drawView();
                    break;
                case kbDown:
                case kbEnter:
                    done = choose(current);
                    if (current && current->subMenu) autoOpen = true;
                    break;
                case kbEsc:
                case kbF10:
                    done = true;
                    break;
                // The order matters: first a submenu's own key, then a hot letter (the typed
                // character or the Alt letter), then a shortcut anywhere in the tree.
                default: {
                    char ch = e.keyDown.charScan.charCode ? static_cast<char>(e.keyDown.charScan.charCode)
                                                          : getAltChar(e.keyDown.keyCode);
                    if (TMenuItem* byKey = subMenuByKey(e.keyDown.keyCode))
                        done = choose(byKey);
                    else if (TMenuItem* item = findItem(ch))
                        done = choose(item);
                    else if (TMenuItem* hot = hotKey(e.keyDown.keyCode))
                        done = choose(hot);
                    break;
                }
                }
            } else {
                switch (key) {
                case kbUp:
                    moveCurrent(false);
                    drawView();
                    break;
                case kbDown:
                    moveCurrent(true);
                    drawView();
                    break;
                case kbHome:
                    current = nullptr;
                    moveCurrent(true);
                    drawView();
                    break;
                case kbEnd:
                    current = menu->items;
                    moveCurrent(false);
                    drawView();
                    break;
                // result is set only by a command chosen here or in the opened box; 0 keeps this
                // box running.
                case kbEnter:
                    if (current && current->subMenu)
                        result = openSubMenu();
                    else
                        done = choose(current);
                    if (result) done = true;
                    break;
                case kbEsc:
                    done = true;
                    break;
                // Right opens the current submenu. Otherwise, under the bar, both arrows go back
                // to the bar so it moves to the next menu. In a nested box, Left closes only this
                // box, and its parent box stays open.
                case kbLeft:
                case kbRight:
                    if (key == kbRight && current && current->subMenu) {
                        result = openSubMenu();
                        done = result != 0;
                    } else if (parentMenu && parentMenu->isBar()) {
                        return passBack(e);
                    } else if (key == kbLeft) {
                        done = true;
                    }
                    break;
                case kbF10:
                    // F10 is handed up level by level until the bar reads it and ends.
                    return parentMenu ? passBack(e) : 0;
                // A plain letter; if it picks a submenu item, choose has made it current, so the
                // box opens at once. Alt-letters carry no character here and are handed to the
                // parent, so the bar can switch menus.
                default: {
                    char ch = static_cast<char>(e.keyDown.charScan.charCode);
                    if (TMenuItem* item = findItem(ch)) {
                        done = choose(item);
                        if (item->subMenu) {
                            result = openSubMenu();
                            done = result != 0;
                        }
                    } else if (ch == 0 && parentMenu &&
                               (getAltChar(e.keyDown.keyCode) || e.keyDown.keyCode == kbAltSpace)) {
                        // Alt-letter: the bar may open another menu.
                        return passBack(e);
                    }
                    break;
                }
                }
            }
        } else if (e.what == evCommand && e.message.command == cmMenu) {
            if (parentMenu) return passBack(e);
            done = true;
        }
        if (done) break;
    }
    // Cleared so a bar goes back to drawing without a highlight once it closes.
    current = nullptr;
    drawView();
    return result;
}

// With replay, the triggering click or key is queued again, so execute reads it first: the click
// picks the item under the mouse and Alt-F opens that menu. The chosen command is checked against
// the command set once more before it is posted as a command event.
void TMenuView::runFromEvent(TEvent& event, bool replay) {
    if (replay) putEvent(event);
    clearEvent(event);
    if (!owner) return;
    uint16_t command = owner->execView(this);
    if (command && commandEnabled(command)) {
        event.what = evCommand;
        event.message.command = command;
        event.message.infoPtr = nullptr;
        putEvent(event);
    }
    clearEvent(event);
}

void TMenuView::handleEvent(TEvent& event) {
    if (!menu) return;
    switch (event.what) {
    case evMouseDown:
        runFromEvent(event, true);
        break;
    case evKeyDown:
        // A key opens the menu only when it is a submenu key or the Alt form of a top-level hot
        // letter; otherwise it may be a shortcut.
        if (subMenuByKey(event.keyDown.keyCode) || findItem(getAltChar(event.keyDown.keyCode))) {
            runFromEvent(event, true);
        } else if (TMenuItem* p = hotKey(event.keyDown.keyCode); p && commandEnabled(p->command)) {
            // A shortcut runs its item without opening the menu.
            event.what = evCommand;
            event.message.command = p->command;
            event.message.infoPtr = nullptr;
            putEvent(event);
            clearEvent(event);
        }
        break;
    case evCommand:
        if (event.message.command == cmMenu) runFromEvent(event, false);
        break;
    case evBroadcast:
        // The bar is redrawn only when some disabled flag actually changed.
        if (event.message.command == cmCommandSetChanged && updateMenu(menu)) drawView();
        break;
    default:
        break;
    }
}

// ---- the bar

TMenuBar::TMenuBar(const TRect& bounds, TMenu* aMenu) : TMenuView(bounds, aMenu) {
    // The bar's right edge follows its owner's width, and ofPreProcess lets the bar see keys
    // before the focused view does.
    growMode = gfGrowHiX;
    options |= ofPreProcess;
}

// The new TMenu takes the chain; the destructor deletes whichever menu the bar holds, so the bar
// owns it.
TMenuBar::TMenuBar(const TRect& bounds, TSubMenu& aMenu) : TMenuBar(bounds, new TMenu(aMenu)) {}

TMenuBar::~TMenuBar() {
    delete menu;
}

TRect TMenuBar::getItemRect(TMenuItem* item) const {
    // Items start at column 1, and each takes cstrlen(name) plus one blank on each side. Example:
    // with cstrlen 4 and then 4, the rects are x 1..7 and 7..13. An item not found gives an empty
    // rect that contains no point.
    int x = 1;
    for (TMenuItem* i = menu ? menu->items : nullptr; i; i = i->next) {
        int width = cstrlen(i->name) + 2;
        if (i == item) return TRect(x, 0, x + width, 1);
        x += width;
    }
    return TRect(0, 0, 0, 0);
}

int TMenuBar::itemsEnd() const {
    TMenuItem* last = menu && menu->items ? lastItem(menu->items) : nullptr;
    return last ? getItemRect(last).b.x : 0;
}

void TMenuBar::draw() {
    TAttrPair normal = getColor(0x0301);
    TAttrPair disabled = getColor(0x0202);
    TAttrPair selected = getColor(0x0604);
    TAttrPair selectedDisabled = getColor(0x0505);
    TDrawBuffer b;
    b.moveChar(0, ' ', normal & 0xFF, size.x);
    for (TMenuItem* i = menu ? menu->items : nullptr; i; i = i->next) {
        TRect r = getItemRect(i);
        // The first item that does not fit ends drawing, so the items after it are hidden too.
        if (r.b.x > size.x) break;
        TAttrPair colors =
            i == current ? (i->disabled ? selectedDisabled : selected) : (i->disabled ? disabled : normal);
        // The padding blanks take the item's colours, so a highlight covers the whole rect.
        b.moveChar(r.a.x, ' ', colors & 0xFF, r.b.x - r.a.x);
        b.moveCStr(r.a.x + 1, i->name, colors);
    }
    writeLine(0, 0, size.x, 1, b);
}

// ---- the box

TMenuBox::TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu)
    : TMenuView(bounds, aMenu, aParentMenu) {
    // The width is at least 10. Each item needs cstrlen(name) plus 6 for frame and margins, plus
    // its param's width and 2 more, plus 2 for a submenu arrow. The height is one row per item,
    // separators included, plus 2 frame rows. Example: "~O~pen" (cstrlen 4) with param "F3", then
    // a separator, gives 14 by 4.
    state |= sfShadow;
    options |= ofPreProcess;
    int width = 10;
    int height = 2;
    for (TMenuItem* i = menu ? menu->items : nullptr; i; i = i->next) {
        int w = i->isSeparator() ? 0 : cstrlen(i->name) + 6;
        if (!i->param.empty()) w += strwidth(i->param) + 2;
        if (i->subMenu) w += 2;
        width = std::max(width, w);
        ++height;
    }
    TRect r(bounds.a, bounds.a + TPoint{width, height});
    // Kept inside the area its parent lives in.
    if (aParentMenu && aParentMenu->owner) {
        TPoint limit = aParentMenu->owner->size;
        if (r.b.x > limit.x) r.move(std::max(limit.x - r.b.x, -r.a.x), 0);
        if (r.b.y > limit.y) r.move(0, std::max(limit.y - r.b.y, -r.a.y));
    }
    setBounds(r);
}

TRect TMenuBox::getItemRect(TMenuItem* item) const {
    // Rows start below the top frame, and every item takes a row, separators too, so row = 1 +
    // position in the list. The rect spans the columns inside the frame.
    int y = 1;
    for (TMenuItem* i = menu ? menu->items : nullptr; i; i = i->next, ++y)
        if (i == item) return TRect(1, y, size.x - 1, y + 1);
    return TRect(0, 0, 0, 0);
}

void TMenuBox::draw() {
    TAttrPair normal = getColor(0x0301);
    TAttrPair disabled = getColor(0x0202);
    TAttrPair selected = getColor(0x0604);
    TAttrPair selectedDisabled = getColor(0x0505);
    uint8_t frame = normal & 0xFF;
    TDrawBuffer b;
    auto frameLine = [&](int y, TCellChar left, TCellChar fill, TCellChar right) {
        b.moveChar(0, fill, frame, size.x);
        b.putChar(0, left);
        b.putChar(size.x - 1, right);
        writeLine(0, y, size.x, 1, b);
    };
    frameLine(0, boxTopLeft, boxHorizontal, boxTopRight);
    int y = 1;
    // Items that would reach the bottom frame row are not drawn.
    for (TMenuItem* i = menu ? menu->items : nullptr; i && y < size.y - 1; i = i->next, ++y) {
        if (i->isSeparator()) {
            frameLine(y, boxTeeLeft, boxHorizontal, boxTeeRight);
            continue;
        }
        TAttrPair colors =
            i == current ? (i->disabled ? selectedDisabled : selected) : (i->disabled ? disabled : normal);
        b.moveChar(0, boxVertical, frame, 1);
        b.moveChar(1, ' ', colors & 0xFF, size.x - 2);
        b.moveChar(size.x - 1, boxVertical, frame, 1);
        // The name starts at column 3, leaving two blanks after the frame.
        b.moveCStr(3, i->name, colors);
        if (i->subMenu) {
            b.moveChar(size.x - 4, subMenuArrow, 0, 1);
        } else if (!i->param.empty()) {
            // The param ends two cells before the right frame. Example: width 14 and param width 2
            // start it at column 9.
            b.moveStr(size.x - 3 - strwidth(i->param), i->param, colors & 0xFF);
        }
        writeLine(0, y, size.x, 1, b);
    }
    frameLine(size.y - 1, boxBottomLeft, boxHorizontal, boxBottomRight);
}
