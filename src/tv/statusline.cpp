// Status line drawing, key bindings and mouse selection.
#include "tv/statusline.h"

#include "tv/group.h"
#include "tv/program.h"

namespace {
constexpr TCellChar hintSeparator = 0xB3; // vertical line
}

TStatusDef::~TStatusDef() {
    while (items) {
        TStatusItem* following = items->next;
        delete items;
        items = following;
    }
}

// The item is linked after the last item of the chain's last definition. s1 is returned, so def +
// item + item appends in order. That definition's destructor will delete the item.
TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2) {
    TStatusDef* def = &s1;
    while (def->next)
        def = def->next;
    if (!def->items) {
        def->items = &s2;
    } else {
        TStatusItem* i = def->items;
        while (i->next)
            i = i->next;
        i->next = &s2;
    }
    return s1;
}

// s1 stays the result, so items added afterwards go to s2, which is now the last definition.
TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2) {
    TStatusDef* def = &s1;
    while (def->next)
        def = def->next;
    def->next = &s2;
    return s1;
}

TStatusLine::TStatusLine(const TRect& bounds, TStatusDef& aDefs) : TView(bounds), defs(&aDefs) {
    options |= ofPreProcess;
    eventMask |= evBroadcast;
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    findItems();
}

// Each definition deletes its own items, so this frees every definition and item.
TStatusLine::~TStatusLine() {
    while (defs) {
        TStatusDef* following = defs->next;
        delete defs;
        defs = following;
    }
}

TPalette& TStatusLine::getPalette() const {
    // Normal, disabled and shortcut text; selected normal, selected disabled and selected shortcut.
    static TPalette palette("\x02\x03\x04\x05\x06\x07", 6);
    return palette;
}

void TStatusLine::findItems() {
    TStatusDef* d = defs;
    // Where ranges overlap, the first definition whose min..max holds helpCtx wins. When none
    // does, no items are shown or bound.
    while (d && (helpCtx < d->min || helpCtx > d->max))
        d = d->next;
    items = d ? d->items : nullptr;
}

void TStatusLine::draw() {
    drawSelect(nullptr);
}

void TStatusLine::drawSelect(TStatusItem* selected) {
    // Each getColor packs two palette indices, the text colour low and the '~' part high: 0x0301
    // means entry 1 and entry 3.
    TAttrPair normal = getColor(0x0301);
    TAttrPair disabled = getColor(0x0202);
    TAttrPair selectedNormal = getColor(0x0604);
    TAttrPair selectedDisabled = getColor(0x0505);
    TDrawBuffer b;
    b.moveChar(0, ' ', normal & 0xFF, size.x);
    int x = 0;
    for (TStatusItem* i = items; i; i = i->next) {
        // Items with empty text keep their key binding in handleEvent but take no space.
        if (i->text.empty()) continue;
        int width = cstrlen(i->text);
        // An item that does not fit ends the row, which also hides later, shorter ones. Each item
        // fills its text plus a blank on each side, so "~F1~ Help" takes 9 cells.
        if (x + width + 2 > size.x) break;
        bool enabled = commandEnabled(i->command);
        TAttrPair colors =
            i == selected ? (enabled ? selectedNormal : selectedDisabled) : (enabled ? normal : disabled);
        b.moveChar(x, ' ', colors & 0xFF, width + 2);
        b.moveCStr(x + 1, i->text, colors);
        x += width + 2;
    }
    std::string h = hint(helpCtx);
    if (!h.empty() && x + 2 < size.x) {
        b.moveChar(x, hintSeparator, normal & 0xFF, 1);
        b.moveStr(x + 2, h, normal & 0xFF, size.x - x - 2);
    }
    writeLine(0, 0, size.x, 1, b);
}

int TStatusLine::itemsEnd() const {
    int x = 0;
    for (TStatusItem* i = items; i; i = i->next)
        if (!i->text.empty()) x += cstrlen(i->text) + 2;
    return x;
}

TStatusItem* TStatusLine::itemMouseIsIn(TPoint mouse) const {
    if (mouse.y != 0) return nullptr;
    int x = 0;
    for (TStatusItem* i = items; i; i = i->next) {
        if (i->text.empty()) continue;
        int width = cstrlen(i->text) + 2;
        if (mouse.x >= x && mouse.x < x + width) return i;
        x += width;
    }
    return nullptr;
}

void TStatusLine::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    switch (event.what) {
    case evMouseDown: {
        TStatusItem* chosen = nullptr;
        // Follows the mouse until release, redrawing only when the item under it changes.
        do {
            TStatusItem* under = itemMouseIsIn(makeLocal(event.mouse.where));
            if (under != chosen) {
                chosen = under;
                drawSelect(chosen);
            }
        } while (mouseEvent(event, evMouseMove));
        // Only a release over an enabled item posts the command; drawView then removes the
        // highlight.
        if (chosen && commandEnabled(chosen->command)) {
            event.what = evCommand;
            event.message.command = chosen->command;
            event.message.infoPtr = nullptr;
            putEvent(event);
        }
        clearEvent(event);
        drawView();
        break;
    }
    case evKeyDown:
        for (TStatusItem* i = items; i; i = i->next) {
            // The first item with this key and an enabled command wins.
            if (event.keyDown.keyCode == i->keyCode && commandEnabled(i->command)) {
                // The key becomes the command in place, for whatever view reads the event next.
                event.what = evCommand;
                event.message.command = i->command;
                event.message.infoPtr = nullptr;
                return;
            }
        }
        break;
    case evBroadcast:
        // Changes to the command set alter the item colours, so the line redraws.
        if (event.message.command == cmCommandSetChanged) drawView();
        break;
    default:
        break;
    }
}

std::string TStatusLine::hint(uint16_t) {
    return {};
}

void TStatusLine::update() {
    TView* top = TopView();
    // With no top view the context is hcNoContext. Items are looked up and redrawn only when the
    // context changes.
    uint16_t h = top ? top->getHelpCtx() : static_cast<uint16_t>(hcNoContext);
    if (h != helpCtx) {
        helpCtx = h;
        findItems();
        drawView();
    }
}
