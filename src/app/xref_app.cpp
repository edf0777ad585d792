// XrefApp: construction, menu bar, status line, dispatch, About, VGA mode, new windows and the top line.
#include "app/xref_app.h"

#include "browser/browser_window.h"
#include "os/message_line.h"
#include "tv/desktop.h"
#include "tv/menus.h"
#include "tv/msgbox.h"
#include "tv/ncurses_driver.h"
#include "tv/screen.h"
#include "tv/statusline.h"
#include "tv/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Every window starts here, covering the desktop of a 25-line screen.
const TRect newWindowBounds(0, 0, 80, 23);
constexpr std::string_view newWindowTitle = "Xref Data Base";

constexpr std::uint8_t bannerColor = 12;
constexpr std::uint8_t topLineTextColor = 1;
// writeTopLineText clears the columns before the banner so a shorter count leaves no digits behind.
constexpr int topLineTextWidth = 10;

constexpr int heapViewWidth = 13;
constexpr std::string_view definitionItemText = "~F7~ Definition";
constexpr int bannerViewWidth = 50;
constexpr int bannerColumn = 10;

// The right end of the top line: blanks and the banner. The banner is part of the drawing because this
// framework redraws the top line more often than a mode change does (opening a menu redraws it); a text
// written at column 0 (writeTopLineText) still lasts only until the next redraw.
class BannerView : public TView {
public:
    using TView::TView;
    void draw() override {
        TDrawBuffer b;
        b.moveChar(0, ' ', mapColor(topLineTextColor), size.x);
        writeLine(0, 0, size.x, 1, b);
        writeBanner();
    }
    // The banner is shown whole or not at all: a narrow screen leaves no room for it.
    void writeBanner() {
        if (bannerColumn + static_cast<int>(bannerText.size()) <= size.x)
            writeStr(bannerColumn, 0, bannerText, color);
    }
    // The colour index of the last drawBanner, which later redraws keep.
    std::uint8_t color = bannerColor;
};

} // namespace

XrefApp::XrefApp() : TProgInit(&XrefApp::initStatusLine, &XrefApp::initMenuBar, &TProgram::initDeskTop) {
    lock();
    heapView = new HeapView(TRect(), memory_);
    insert(heapView);
    heapView->update();
    bannerView = new BannerView(TRect());
    insert(bannerView);
    placeTopLineViews();
    unlock();
}

XrefApp::~XrefApp() {
    // The windows tell this object that they close, so they go while it is whole.
    shutDown();
    heapView = nullptr;
    bannerView = nullptr;
}

TMenuBar* XrefApp::initMenuBar(TRect r) {
    r.b.y = r.a.y + 1;
    // clang-format off
    return new TMenuBar(r,
        *new TSubMenu("~\xF0~", kbAltSpace) +
            *new TMenuItem("~A~bout... ", cmAbout, kbNoKey) +
            *new TMenuItem("~V~GA mode", cmVideoMode, kbNoKey) +
        *new TSubMenu("~F~ile", kbAltF) +
            *new TMenuItem("~O~pen XRef DataBase", cmOpenDatabase, kbF3, hcNoContext, "F3") +
            *new TMenuItem("~S~ave", cmSave, kbF2, hcNoContext, "F2") +
            *new TMenuItem("S~a~ve as", cmSaveAs, kbNoKey) +
            *new TMenuItem("~C~hange dir...", cmChangeDirectory, kbNoKey) +
            *new TMenuItem("~N~ew", cmNewDatabase, kbF4, hcNoContext, "F4") +
            newLine() +
            *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt-X") +
            *new TMenuItem("Exit Ou~t~ Ref", cmExitOutRef, kbNoKey) +
        *new TSubMenu("~W~indow", kbAltW) +
            *new TMenuItem("~N~ext", cmNext, kbF6, hcNoContext, "F6") +
            *new TMenuItem("~Z~oom", cmZoom, kbF5, hcNoContext, "F5") +
        *new TSubMenu("~M~isc", kbAltM) +
            *new TMenuItem("~A~dd New Source to XRef DataBase", cmAddSource, kbF8, hcNoContext, "F8") +
            *new TMenuItem("~U~pdate", cmUpdate, kbF9, hcNoContext, "F9"));
    // clang-format on
}

TStatusLine* XrefApp::initStatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    // clang-format off
    return new TStatusLine(r,
        *new TStatusDef(0, 0xFFFF) +
            *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
            *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
            *new TStatusItem("~F2~ Save", kbF2, cmSave) +
            *new TStatusItem("~F10~ Menu", kbF10, cmMenu) +
            *new TStatusItem("~Alt-F3~ Close", kbAltF3, cmClose) +
            *new TStatusItem("", kbF7, cmNextDefinition));
    // clang-format on
}

void XrefApp::handleEvent(TEvent& event) {
    TApplication::handleEvent(event);
    if (event.what != evCommand) return;
    switch (event.message.command) {
    case cmSave:
        saveFile(false);
        break;
    case cmSaveAs:
        saveFile(true);
        break;
    case cmNewDatabase:
        newWindow();
        break;
    case cmVideoMode:
        toggleVideoMode();
        break;
    case cmOpenDatabase:
        openDatabaseDialog();
        break;
    case cmAbout:
        showAbout();
        break;
    case cmAddSource:
        addSourceDialog();
        break;
    case cmUpdate:
        updateDatabase();
        break;
    case cmChangeDirectory:
        changeDir();
        break;
    default:
        return;
    }
    clearEvent(event);
}

void XrefApp::changeBounds(const TRect& bounds) {
    lock();
    TApplication::changeBounds(bounds);
    placeTopLineViews();
    unlock();
}

void XrefApp::idle() {
    TApplication::idle();
    heapView->update();
    reportLateDamage();
}

void XrefApp::reportLateDamage() {
    // One error box at a time: the box's own event loop idles too.
    if (reportingDamage_) return;
    reportingDamage_ = true;
    std::vector<BrowserWindow*> windows;
    deskTop->forEach([&](TView* view) {
        if (auto* window = dynamic_cast<BrowserWindow*>(view)) windows.push_back(window);
    });
    for (BrowserWindow* window : windows)
        window->reportLateDamage();
    reportingDamage_ = false;
}

void XrefApp::outOfMemory() {
    errorBox("Not enough memory available to complete operation.");
}

void XrefApp::errorBox(std::string_view text) {
    messageBox(text, mfError | mfOKButton);
}

void XrefApp::noticeBox(std::string_view text) {
    messageBox(text, mfInformation | mfOKButton);
}

void XrefApp::endAfterWork() {
    ending_ = true;
    TEvent quit;
    quit.what = evCommand;
    quit.message.command = cmQuit;
    putEvent(quit);
}

void XrefApp::outOfMemoryExit() {
    errorBox("Out of memory");
    restoreTerminal();
    std::exit(1);
}

void XrefApp::windowFocused(BrowserWindow& window) {
    current_ = &window;
}

void XrefApp::windowClosing(BrowserWindow& window) {
    if (current_ == &window) current_ = nullptr;
}

void XrefApp::exitOutRef(BrowserWindow& window) {
    // The listing goes to standard output, which may be the terminal: give it back first.
    restoreTerminal();
    if (window.writeOutRef() && std::fflush(stdout) == 0) std::exit(0);
    os::reportFailure(os::standardOutputFailure(errno));
    std::exit(2);
}

void XrefApp::showAbout() {
    messageBox("\x03"
               "Brevant\n\x03Version " BREVANT_VERSION "\n\x03"
               "A cross-reference browser\n\x03"
               "for C and C++ sources",
               mfInformation | mfOKButton);
}

void XrefApp::toggleVideoMode() {
    // The new layout places heapView and redraws the banner (changeBounds).
    TEventQueue::suspend();
    setScreenMode(TScreen::screenMode ^ smFont8x8);
    TEventQueue::resume();
}

void XrefApp::placeTopLineViews() {
    showDefinitionItemWhereRoom();
    TRect r = getExtent();
    // The menu and the status items stay readable on a narrow screen: the banner line starts after the
    // menu, and the memory figure gives way where it would cover a status item.
    int menuEnd = menuBar ? menuBar->itemsEnd() : 0;
    int bannerLeft = std::min(r.b.x, std::max(r.b.x - bannerViewWidth, menuEnd));
    bannerView->changeBounds(TRect(bannerLeft, 0, r.b.x, 1));
    int heapLeft = r.b.x - heapViewWidth;
    if (statusLine && heapLeft < statusLine->itemsEnd()) heapLeft = r.b.x;
    heapView->changeBounds(TRect(heapLeft, r.b.y - 1, r.b.x, r.b.y));
    drawBanner(bannerColor);
}

void XrefApp::showDefinitionItemWhereRoom() {
    if (!statusLine) return;
    int used = 0;
    TStatusItem* definitionItem = nullptr;
    for (TStatusItem* item = statusLine->items; item; item = item->next) {
        if (item->command == cmNextDefinition)
            definitionItem = item;
        else if (!item->text.empty())
            used += cstrlen(item->text) + 2;
    }
    if (!definitionItem) return;
    const bool room = used + cstrlen(definitionItemText) + 2 <= statusLine->size.x - heapViewWidth;
    definitionItem->text = room ? definitionItemText : "";
    statusLine->drawView();
}

void XrefApp::drawBanner(std::uint8_t color) {
    auto* banner = static_cast<BannerView*>(bannerView);
    banner->color = color;
    banner->writeBanner();
}

void XrefApp::writeTopLineText(std::string_view text) {
    bannerView->writeStr(0, 0, std::string(topLineTextWidth, ' '), topLineTextColor);
    bannerView->writeStr(0, 0, text, topLineTextColor);
}

BrowserWindow* XrefApp::newWindow() {
    ++lastWindowNumber_;
    auto* window =
        new BrowserWindow(newWindowBounds, newWindowTitle, static_cast<short>(lastWindowNumber_), *this);
    if (!validView(window)) return nullptr;
    deskTop->insert(window);
    return window;
}
