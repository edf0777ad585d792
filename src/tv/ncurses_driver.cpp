// The ncursesw terminal driver.
#include "tv/ncurses_driver.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

// What the signal handlers need, kept in plain globals: they may only use async-signal-safe calls.
SCREEN* activeScreen = nullptr;
FILE* ttyFile = nullptr;
// The restore paths use the file descriptor and saved modes; terminalTaken tells them whether
// anything is left to restore.
int restoreFd = -1;
struct termios savedTermios;
bool termiosSaved = false;
volatile sig_atomic_t terminalTaken = 0;
volatile sig_atomic_t resizePending = 0;
// A byte written to this pipe wakes a poll in readInput.
int wakePipe[2] = {-1, -1};

// Button-event tracking (1002) reports drags; SGR (1006) gives exact coordinates on any width.
constexpr char mouseOnSeq[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char mouseOffSeq[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// Mouse off, attributes reset, cursor shown, main screen back.
constexpr char rawRestoreSeq[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[?1049l";

// Partial writes are retried; an error or a zero-byte write ends it silently.
void writeAll(int fd, const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

// The part of the restore that is safe inside a signal handler.
void rawRestore() {
    // The flag is cleared first, so a second signal or the later atexit call restores nothing
    // twice. Only write and tcsetattr are used here, not endwin, because a signal handler may call
    // only async-signal-safe functions.
    if (!terminalTaken) return;
    terminalTaken = 0;
    if (restoreFd >= 0) {
        writeAll(restoreFd, rawRestoreSeq, sizeof rawRestoreSeq - 1);
        if (termiosSaved) tcsetattr(restoreFd, TCSAFLUSH, &savedTermios);
    }
}

// After restoring, the default action is put back and the signal raised again, so the process
// still ends the way that signal ends it.
void onFatalSignal(int sig) {
    rawRestore();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The byte makes a poll in readInput return at once instead of waiting out its timeout. errno is
// saved because write may change it under the interrupted code.
void onResize(int) {
    resizePending = 1;
    if (wakePipe[1] >= 0) {
        int saved = errno;
        [[maybe_unused]] ssize_t w = ::write(wakePipe[1], "r", 1);
        errno = saved;
    }
}

void installHandlers() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    // The handler runs once per signal; the raise inside it then meets the default action.
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &sa, nullptr);
    struct sigaction winch;
    std::memset(&winch, 0, sizeof winch);
    winch.sa_handler = onResize;
    sigemptyset(&winch.sa_mask);
    winch.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &winch, nullptr);
}

uint64_t nowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The monotonic clock is unaffected by changes to the wall clock, so waits and the decoder's
    // due times stay consistent.
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

// True when the terminal type of the current screen can place the cursor anywhere.
bool canAddressCursor() {
    const char* cup = tigetstr("cup");
    // tigetstr returns null for a missing capability and −1 cast to a pointer for one that is not
    // a string; an empty string counts as missing too.
    return cup && cup != reinterpret_cast<const char*>(-1) && *cup;
}

// CGA colour numbers to curses colour numbers.
constexpr short cgaToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

} // namespace

// Mouse reporting is switched off before endwin, and the saved modes are put back last, so the
// terminal ends up in the same modes as before. The call does nothing when the terminal is not
// taken; it also runs at exit, from suspend and from the destructor.
void restoreTerminal() {
    if (!terminalTaken) return;
    if (restoreFd >= 0) writeAll(restoreFd, mouseOffSeq, sizeof mouseOffSeq - 1);
    if (activeScreen) {
        endwin();
    }
    if (restoreFd >= 0 && termiosSaved) tcsetattr(restoreFd, TCSAFLUSH, &savedTermios);
    terminalTaken = 0;
}

NcursesDriver::NcursesDriver() {
    // The driver's state lives in the globals above, so only one driver can hold the terminal at a
    // time.
    if (activeScreen) throw std::runtime_error("the terminal is already in use");
    ttyFd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ttyFd < 0) throw std::runtime_error("cannot open the terminal (/dev/tty)");
    // Wide characters need a UTF-8 character type; without one the box glyphs could not be shown.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    termiosSaved = tcgetattr(ttyFd, &savedTermios) == 0;
    // curses gets a duplicate descriptor, so closing ttyFile leaves ttyFd open, and each can be
    // closed on its own.
    ttyFile = fdopen(::dup(ttyFd), "r+");
    activeScreen = ttyFile ? newterm(nullptr, ttyFile, ttyFile) : nullptr;
    const char* refusal = "cannot use the terminal: is TERM set to a known terminal type?";
    if (activeScreen && !canAddressCursor()) {
        // A terminal that cannot move its cursor (TERM=dumb) would get every row on its last line.
        endwin();
        delscreen(activeScreen);
        activeScreen = nullptr;
        refusal = "cannot use the terminal: its type (TERM) cannot move the cursor; a full-screen terminal "
                  "type such as xterm-256color is needed";
    }
    if (!activeScreen) {
        if (ttyFile) fclose(ttyFile);
        ttyFile = nullptr;
        ::close(ttyFd);
        throw std::runtime_error(refusal);
    }
    set_term(activeScreen);
    restoreFd = ttyFd;
    terminalTaken = 1;
    // Without the pipe, readInput polls only the terminal, and a resize is noticed at the next
    // input or timeout.
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    installHandlers();
    std::atexit(restoreTerminal);
    raw();
    noecho();
    nonl();
    curs_set(0);
    if (has_colors()) {
        start_color();
        // Sixteen colours need one pair per attribute byte, which is 256 pairs plus pair 0.
        colors = COLORS >= 16 && COLOR_PAIRS >= 257 ? 16 : 8;
    }
    // An entry of 0 means no pair has been made yet for that attribute.
    pairs.assign(256, 0);
    setMouseEnabled(true);
}

NcursesDriver::~NcursesDriver() {
    restoreTerminal();
    if (activeScreen) {
        delscreen(activeScreen);
        activeScreen = nullptr;
    }
    if (ttyFile) fclose(ttyFile);
    ttyFile = nullptr;
    restoreFd = -1;
    if (ttyFd >= 0) ::close(ttyFd);
    for (int& fd : wakePipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

TPoint NcursesDriver::size() const {
    struct winsize ws;
    // The ioctl is asked first because COLS and LINES change only after resize_term.
    if (ioctl(ttyFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) return {ws.ws_col, ws.ws_row};
    return {COLS, LINES};
}

uint16_t NcursesDriver::colorMode() const {
    return colors ? smCO80 : smMono;
}

short NcursesDriver::pairFor(uint8_t attr) {
    if (pairs[attr]) return pairs[attr];
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x0F;
    short cf, cb;
    if (colors == 16) {
        cf = static_cast<short>(cgaToCurses[fg & 7] + (fg & 8));
        cb = static_cast<short>(cgaToCurses[bg & 7] + (bg & 8));
    } else {
        cf = cgaToCurses[fg & 7];
        cb = cgaToCurses[bg & 7];
    }
    // With 16 colours each attribute gets its own pair: 0x1E gives pair 31. With 8 colours only
    // the low three bits of each colour count: 0x1E gives 1 + 8 + 6 = 15, and its bright bit
    // becomes bold in flush.
    auto pair = static_cast<short>(colors == 16 ? 1 + attr : 1 + ((bg & 7) << 3 | (fg & 7)));
    init_pair(pair, cf, cb);
    pairs[attr] = pair;
    return pair;
}

void NcursesDriver::flush(const TScreenBuffer& screen) {
    if (!terminalTaken) return;
    TPoint sz{screen.width(), screen.height()};
    if (!(sz == shownSize)) {
        // After a size change every cell differs from the marker value, so the whole screen is
        // sent again.
        shown.assign(static_cast<size_t>(sz.x * sz.y), TScreenCell{0xFFFFFFFF, 0});
        shownSize = sz;
        // Rows and columns the new size leaves out (25 rows on a taller terminal) must not keep old cells.
        erase();
        clearok(curscr, TRUE);
    }
    // Only cells inside both the buffer and the terminal are drawn, and only those that differ
    // from what was sent last.
    for (int y = 0; y < sz.y && y < LINES; ++y) {
        for (int x = 0; x < sz.x && x < COLS; ++x) {
            const TScreenCell& c = screen.at(x, y);
            TScreenCell& old = shown[static_cast<size_t>(y * sz.x + x)];
            if (c == old) continue;
            old = c;
            attr_t a = A_NORMAL;
            short pair = 0;
            if (colors) {
                pair = pairFor(c.attr);
                if (colors == 8 && (c.attr & 0x08)) a |= A_BOLD;
            } else {
                // Monochrome: a lit background is reverse video, a bright foreground bold.
                if (c.attr & 0x70) a |= A_REVERSE;
                if (c.attr & 0x08) a |= A_BOLD;
            }
            wchar_t text[2] = {static_cast<wchar_t>(cellToUnicode(c.ch)), 0};
            cchar_t cc;
            setcchar(&cc, text, a, pair, nullptr);
            mvadd_wch(y, x, &cc);
        }
    }
    if (screen.cursorVisible && screen.cursor.x < COLS && screen.cursor.y < LINES) {
        // Mode 2 is curses' very visible cursor, used in insert mode; mode 1 is the normal one.
        curs_set(screen.cursorInsert ? 2 : 1);
        move(screen.cursor.y, screen.cursor.x);
    } else {
        curs_set(0);
    }
    refresh();
}

void NcursesDriver::readInput(int timeoutMs) {
    struct pollfd fds[2] = {{ttyFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    int n = ::poll(fds, wakePipe[0] >= 0 ? 2 : 1, timeoutMs);
    if (n <= 0) return;
    if (wakePipe[0] >= 0 && (fds[1].revents & POLLIN)) {
        char drain[16];
        // The pipe is non-blocking, so this drains every pending byte and stops with no data left.
        while (::read(wakePipe[0], drain, sizeof drain) > 0) {
        }
    }
    // A hang-up or error is still read: a read of 0, or a failure other than EINTR or EAGAIN,
    // marks the terminal as gone.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[512];
        ssize_t got = ::read(ttyFd, buf, sizeof buf);
        if (got > 0)
            decoder.feed(std::string_view(buf, static_cast<size_t>(got)), nowMs());
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
            hungUp = true;
    }
}

bool NcursesDriver::pollEvent(TEvent& event, int timeoutMs) {
    if (decoder.pop(event)) return true;
    // When hung up or after a resize, it returns at once so the caller can act, for example by
    // calling consumeResize.
    if (hungUp || resizePending) return false;
    uint64_t start = nowMs();
    int due = decoder.msUntilDue(start);
    // The wait is cut to the decoder's next due time. Example: due 30 and timeout 100 give 30, and
    // due −1 gives 100. tick then releases events that became due.
    int wait = due >= 0 ? std::min(due, timeoutMs) : timeoutMs;
    readInput(wait);
    decoder.tick(nowMs());
    if (!decoder.pop(event)) return false;
    // Mouse events are dropped while mouse reporting is off.
    if ((event.what & evMouse) && !mouseOn) return false;
    return true;
}

void NcursesDriver::setMouseEnabled(bool enabled) {
    // Nothing is written when the setting is unchanged or the terminal is not held.
    if (enabled == mouseOn || !terminalTaken) return;
    mouseOn = enabled;
    if (enabled)
        writeAll(ttyFd, mouseOnSeq, sizeof mouseOnSeq - 1);
    else
        writeAll(ttyFd, mouseOffSeq, sizeof mouseOffSeq - 1);
}

bool NcursesDriver::consumeResize() {
    if (!resizePending) return false;
    resizePending = 0;
    TPoint s = size();
    // curses takes the ioctl size, and the cleared shownSize makes the next flush repaint
    // everything.
    resize_term(s.y, s.x);
    shownSize = {};
    return true;
}

int NcursesDriver::suspend() {
    if (!terminalTaken) return -1;
    restoreTerminal();
    // The caller gets the terminal's descriptor while it is released; −1 means it was not held.
    return ttyFd;
}

void NcursesDriver::resume() {
    if (terminalTaken || !activeScreen) return;
    // The first refresh after endwin() brings the program's modes back: raw keys, no echo, the alternate
    // screen. Whatever the other program left there is painted over at the next flush.
    clearok(curscr, TRUE);
    refresh();
    terminalTaken = 1;
    // Mouse reporting was switched off by restoreTerminal, so it is sent again when it was on.
    if (mouseOn) writeAll(ttyFd, mouseOnSeq, sizeof mouseOnSeq - 1);
    shownSize = {};
}
