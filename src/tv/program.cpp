// The program: screen set-up, the event loop, window keys, palettes, screen modes and the memory reserve.
#include "tv/program.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/menus.h"
#include "tv/ncurses_driver.h"
#include "tv/screen.h"
#include "tv/screen_driver.h"
#include "tv/statusline.h"
#include "tv/window.h"

namespace {

// The application palettes, 63 entries each:
//  1 desktop; 2-7 menus (normal, disabled, shortcut, selected, selected disabled, selected shortcut);
//  8-15 blue, 16-23 cyan, 24-31 gray windows (frame passive, frame active, icons, scroll bar page,
//  scroll bar controls, text, selected text, reserved);
//  32-63 dialogs (frame passive, active, icons, scroll bar page, controls, static text, label normal,
//  selected, shortcut, button normal, default, selected, disabled, shortcut, shadow, cluster normal,
//  selected, shortcut, input normal, selected, arrows, history button, sides, history bar page, controls,
//  list normal, focused, selected, divider, info pane, cluster disabled, emphasised list item).
constexpr char colorPalette[] = "\x71"
                                "\x70\x78\x74\x20\x28\x24"
                                "\x17\x1F\x1A\x31\x31\x1E\x71\x1F"
                                "\x37\x3F\x3A\x13\x13\x3E\x21\x3F"
                                "\x70\x7F\x7A\x13\x13\x70\x7F\x7E"
                                "\x70\x7F\x7A\x13\x13\x70\x70\x7F\x7E\x20\x2B\x2F\x78\x2E\x70\x30"
                                "\x3F\x3E\x1F\x2F\x1A\x20\x72\x31\x31\x30\x2F\x3E\x31\x13\x38\x1F";
// Uses the same 63-entry layout as colorPalette; getPalette returns it when appPalette is
// apBlackWhite.
constexpr char blackWhitePalette[] = "\x70"
                                     "\x70\x78\x7F\x07\x07\x0F"
                                     "\x07\x0F\x07\x70\x70\x07\x70\x0F"
                                     "\x07\x0F\x07\x70\x70\x07\x70\x0F"
                                     "\x70\x7F\x7F\x70\x07\x70\x07\x7F"
                                     "\x70\x7F\x7F\x70\x07\x70\x70\x7F\x7F\x07\x0F\x0F\x78\x0F\x78\x07"
                                     "\x0F\x0F\x0F\x70\x0F\x07\x70\x70\x70\x07\x70\x0F\x07\x07\x08\x0F";
// Uses the same 63-entry layout, returned by getPalette when appPalette is apMonochrome.
constexpr char monochromePalette[] = "\x70"
                                     "\x07\x07\x0F\x70\x70\x70"
                                     "\x07\x0F\x07\x70\x70\x07\x70\x0F"
                                     "\x07\x0F\x07\x70\x70\x07\x70\x0F"
                                     "\x70\x70\x70\x07\x07\x70\x07\x70"
                                     "\x70\x70\x70\x07\x07\x70\x70\x70\x0F\x07\x07\x70\x01\x07\x70\x07"
                                     "\x07\x70\x07\x70\x07\x07\x70\x07\x07\x07\x70\x0F\x07\x07\x01\x0F";
// Each literal also ends in a NUL, hence the +1 in the check below; TPalette is built with
// appPaletteSize, so the NUL never becomes an entry.
constexpr int appPaletteSize = 63;
static_assert(sizeof(colorPalette) == appPaletteSize + 1 && sizeof(blackWhitePalette) == appPaletteSize + 1 &&
              sizeof(monochromePalette) == appPaletteSize + 1);

// A reserve of memory given back when an allocation fails, so the program can still report it; while it is
// spent validView refuses new views.
constexpr size_t safetyPoolSize = 64 * 1024;
// Null before the program allocates it and again after releaseSafetyPool has spent it; lowMemory
// allocates it again.
char* safetyPool = nullptr;
// Kept so that the destructor can put back whatever handler was installed before the program.
std::new_handler previousNewHandler = nullptr;

// Installed as the new handler: operator new calls it after a failed allocation and retries once
// it returns, so freeing the pool lets the retry succeed. With the pool already gone, throwing
// std::bad_alloc ends that retry loop instead of spinning.
void releaseSafetyPool() {
    if (!safetyPool) throw std::bad_alloc();
    delete[] safetyPool;
    safetyPool = nullptr;
}

} // namespace

TProgram* TProgram::application = nullptr;
TStatusLine* TProgram::statusLine = nullptr;
TMenuBar* TProgram::menuBar = nullptr;
TDeskTop* TProgram::deskTop = nullptr;
// Only a starting value; initScreen overwrites it from the screen mode.
uint8_t TProgram::appPalette = apColor;
// The loop calls idle about this often while no input arrives.
int TProgram::eventTimeoutMs = 50;

// TProgInit is a virtual base, so it is built first, then TScreenInit, then TGroup, in declaration
// order. This is why the driver is installed and TScreen::buffer is sized before TProgram's TGroup
// initializer reads the buffer's width and height.
TScreenInit::TScreenInit() {
    // An already installed driver is used as it is and never owned or deleted here.
    if (!TScreen::driver) {
        ownDriver = std::make_unique<NcursesDriver>();
        TScreen::setDriver(ownDriver.get());
    }
}

TScreenInit::~TScreenInit() {
    // Clears the global only while it still points at the owned driver, so a driver installed
    // later stays; the unique_ptr then deletes the owned one.
    if (ownDriver && TScreen::driver == ownDriver.get()) TScreen::driver = nullptr;
}

// The most-derived class initialises the virtual TProgInit. A derived program that does not name
// it gets null creators, which the fallbacks further down replace with TProgram's own.
TProgram::TProgram()
    : TProgInit(&TProgram::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop),
      TGroup(TRect(0, 0, TScreen::buffer.width(), TScreen::buffer.height())) {
    application = this;
    // With nothrow a failed allocation leaves safetyPool null, so lowMemory reports low memory
    // until a later attempt succeeds.
    if (!safetyPool) safetyPool = new (std::nothrow) char[safetyPoolSize];
    previousNewHandler = std::set_new_handler(releaseSafetyPool);
    // Picks the palette from the mode that TScreenInit set when it installed the driver.
    initScreen();
    state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
    options = 0;
    TRect r = getExtent();
    // Each creator gets the full extent and trims it to its own rows; a null result leaves that
    // global null and inserts nothing.
    if ((deskTop = (createDeskTop ? createDeskTop : &TProgram::initDeskTop)(r))) insert(deskTop);
    if ((statusLine = (createStatusLine ? createStatusLine : &TProgram::initStatusLine)(r)))
        insert(statusLine);
    if ((menuBar = (createMenuBar ? createMenuBar : &TProgram::initMenuBar)(r))) insert(menuBar);
    if (deskTop) {
        // Example: on 80x25 the default desktop is (0,1)-(80,24), which gives a leading margin
        // (0,1) and a trailing margin (80,25)-((0,1)+(80,23)) = (0,1).
        deskTopLeadingMargin = deskTop->origin;
        deskTopTrailingMargin = size - (deskTop->origin + deskTop->size);
    }
    drawView();
}

TProgram::~TProgram() {
    // Subviews are destroyed while the new handler and the pool are still in place.
    shutDown();
    std::set_new_handler(previousNewHandler);
    delete[] safetyPool;
    safetyPool = nullptr;
    if (application == this) application = nullptr;
}

void TProgram::shutDown() {
    // Subviews go before the pointers to them are cleared, so none of them sees a dangling global.
    destroySubViews();
    statusLine = nullptr;
    menuBar = nullptr;
    deskTop = nullptr;
}

TStatusLine* TProgram::initStatusLine(TRect r) {
    // Keeps only the bottom row: on a 25-row extent, rows 24 to 25.
    r.a.y = r.b.y - 1;
    return new TStatusLine(r,
                           *new TStatusDef(0, 0xFFFF) + *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                               *new TStatusItem("", kbF10, cmMenu) + *new TStatusItem("", kbAltF3, cmClose) +
                               *new TStatusItem("", kbF5, cmZoom) + *new TStatusItem("", kbCtrlF5, cmResize));
}

TMenuBar* TProgram::initMenuBar(TRect r) {
    // Keeps only the top row.
    r.b.y = r.a.y + 1;
    return new TMenuBar(r, static_cast<TMenu*>(nullptr));
}

TDeskTop* TProgram::initDeskTop(TRect r) {
    // The desktop loses the top and bottom rows, the default places of the menu bar and the status
    // line.
    r.a.y++;
    r.b.y--;
    return new TDeskTop(r);
}

void TProgram::initScreen() {
    // Only the low byte is compared, so smFont8x8 does not change the choice: smMono|smFont8x8 =
    // 0x0107 gives 0x07, which is apMonochrome.
    switch (TScreen::screenMode & 0xFF) {
    case smMono:
        appPalette = apMonochrome;
        break;
    case smBW80:
        appPalette = apBlackWhite;
        break;
    default:
        appPalette = apColor;
        break;
    }
}

TPalette& TProgram::getPalette() const {
    // Built once, on the first call. Its order must follow apColor = 0, apBlackWhite = 1,
    // apMonochrome = 2, because appPalette indexes it directly.
    static TPalette palettes[] = {
        TPalette(colorPalette, appPaletteSize),
        TPalette(blackWhitePalette, appPaletteSize),
        TPalette(monochromePalette, appPaletteSize),
    };
    return palettes[appPalette];
}

bool TProgram::canMoveFocus() {
    // Without a desktop there is no window that could refuse to lose focus.
    return !deskTop || deskTop->valid(cmReleasedFocus);
}

uint16_t TProgram::executeDialog(TDialog* p, void* data) {
    uint16_t result = cmCancel;
    // validView has already deleted p when it refused it.
    if (validView(p) && deskTop) {
        if (data) p->setData(data);
        result = deskTop->execView(p);
        // On cmCancel, data keeps what the caller put in.
        if (result != cmCancel && data) p->getData(data);
        delete p;
    }
    return result;
}

void TProgram::flushScreen() {
    // Walks the current chain down to the innermost focused view and stops at a group with no
    // current subview.
    TView* focused = this;
    while (auto* g = dynamic_cast<TGroup*>(focused)) {
        if (!g->current) break;
        focused = g->current;
    }
    // The cursor is placed before the flush, so the terminal shows it where the focused view wants
    // it.
    focused->resetCursor();
    TScreen::flush();
}

void TProgram::getEvent(TEvent& event) {
    // An event from putEvent is handed out first, without polling, flushing or idling.
    if (pending.what != evNothing) {
        event = pending;
        pending.what = evNothing;
    } else {
        ScreenDriver* driver = TScreen::driver;
        // Setting the same mode again resizes the buffer to the new terminal size and lays every
        // view out again before the flush.
        if (driver && driver->consumeResize()) setScreenMode(TScreen::screenMode);
        flushScreen();
        // A timeout, or no driver at all, counts as an empty turn and runs idle.
        if (!driver || !driver->pollEvent(event, eventTimeoutMs)) {
            event.what = evNothing;
            idle();
        } else if ((event.what & evMouse) && TEventQueue::mouseSuspended()) {
            event.what = evNothing;
        }
    }
    // The status line sees keys and its own clicks first, also while a dialog runs.
    if (statusLine &&
        ((event.what & evKeyDown) || ((event.what & evMouseDown) && firstThat([&](TView* p) {
                                                                        // The status line gets a click only when it is the
                                                                        // first subview that firstThat finds under the
                                                                        // mouse.
                                                                        return p->containsMouse(event);
                                                                    }) == static_cast<TView*>(statusLine))))
        statusLine->handleEvent(event);
}

void TProgram::putEvent(TEvent& event) {
    // There is a single slot: a second putEvent before the next getEvent replaces the first event.
    pending = event;
}

void TProgram::handleEvent(TEvent& event) {
    if (event.what == evKeyDown) {
        // Alt+1 to Alt+9 send the digit, as a pointer-sized integer, to the desktop's windows. The
        // key is cleared only when some window answered, so an unused number passes on.
        char c = getAltChar(event.keyDown.keyCode);
        if (c >= '1' && c <= '9') {
            if (canMoveFocus() && message(deskTop, evBroadcast, cmSelectWindowNum,
                                          reinterpret_cast<void*>(static_cast<intptr_t>(c - '0'))))
                clearEvent(event);
        }
    }
    TGroup::handleEvent(event);
    // cmQuit is checked after the subviews, which can clear it first and so keep the program
    // running.
    if (event.what == evCommand && event.message.command == cmQuit) {
        endModal(cmQuit);
        clearEvent(event);
    }
}

void TProgram::idle() {
    if (statusLine) statusLine->update();
    if (commandSetChanged) {
        // The flag is cleared before the broadcast, so a change made during the broadcast is
        // reported at the next idle.
        commandSetChanged = false;
        message(this, evBroadcast, cmCommandSetChanged, nullptr);
    }
}

// Does nothing here; a program overrides it to report the failure.
void TProgram::outOfMemory() {}

bool TProgram::lowMemory() {
    // Tries to win the reserve back first; memory counts as low only when even that allocation
    // fails.
    if (!safetyPool) safetyPool = new (std::nothrow) char[safetyPoolSize];
    return !safetyPool;
}

TView* TProgram::validView(TView* p) {
    if (!p) return nullptr;
    // Refuses new views while the reserve cannot be rebuilt, so the reserve stays available for
    // reporting.
    if (lowMemory()) {
        delete p;
        outOfMemory();
        return nullptr;
    }
    if (!p->valid(cmValid)) {
        delete p;
        return nullptr;
    }
    return p;
}

TWindow* TProgram::insertWindow(TWindow* p) {
    if (!validView(p)) return nullptr;
    // Windows that passed validView are still deleted when the desktop keeps the focus or there is
    // no desktop.
    if (!canMoveFocus() || !deskTop) {
        delete p;
        return nullptr;
    }
    deskTop->insert(p);
    return p;
}

void TProgram::setScreenMode(uint16_t mode) {
    // The order matters: the buffer is resized first, then the palette is chosen, then the bounds
    // are read from the new buffer size.
    TScreen::setMode(mode);
    initScreen();
    TRect r(0, 0, TScreen::buffer.width(), TScreen::buffer.height());
    changeBounds(r);
    drawView();
}

void TProgram::changeBounds(const TRect& bounds) {
    lock();
    TGroup::changeBounds(bounds);
    // Growth by delta cannot bring back rows that a one-row screen clamped away.
    if (deskTop) {
        // Example: the default margins are (0,1) and (0,1). At 80x1 the height gives max(1, 1-1) =
        // 1, so the desktop is the empty (0,1)-(80,1); back at 80x25 it is (0,1)-(80,24) again.
        TPoint a = deskTopLeadingMargin;
        TPoint b{std::max(a.x, size.x - deskTopTrailingMargin.x),
                 std::max(a.y, size.y - deskTopTrailingMargin.y)};
        // Resizes the desktop only when its bounds actually differ.
        if (!(deskTop->getBounds() == TRect(a, b))) deskTop->changeBounds(TRect(a, b));
    }
    unlock();
}

void TProgram::run() {
    execute();
}
