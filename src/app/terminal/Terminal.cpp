#include "app/terminal/Terminal.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace {

// Asked to stop from outside (a hang-up, a kill): the loop ends and the
// terminal is given back as it was.
volatile std::sig_atomic_t g_stop = 0;
void on_stop_signal(int) { g_stop = 1; }

// How many events one read hands over; the rest wait for the next.
constexpr size_t kMaxEventsAtOnce = 64;

// What a terminal without UTF-8 shows instead.
char32_t fallback(char32_t c) {
    switch (c) {
        case U'─':
            return U'-';
        case U'│':
            return U'|';
        case U'┌':
        case U'┐':
        case U'└':
        case U'┘':
            return U'+';
        case U'↑':
            return U'^';
        case U'↓':
            return U'v';
        case U'←':
            return U'<';
        case U'→':
            return U'>';
        case U'↗':
        case U'↙':
            return U'/';
        case U'↘':
        case U'↖':
            return U'\\';
        case U'·':
            return U'.';
        default:
            return c < 0x80 ? c : U'?';
    }
}

short colour_number(terminal::Colour c) {
    switch (c) {
        case terminal::Colour::Black:
            return COLOR_BLACK;
        case terminal::Colour::Red:
            return COLOR_RED;
        case terminal::Colour::Green:
            return COLOR_GREEN;
        case terminal::Colour::Yellow:
            return COLOR_YELLOW;
        case terminal::Colour::Blue:
            return COLOR_BLUE;
        case terminal::Colour::Magenta:
            return COLOR_MAGENTA;
        case terminal::Colour::Cyan:
            return COLOR_CYAN;
        case terminal::Colour::White:
            return COLOR_WHITE;
        case terminal::Colour::Default:
            break;
    }
    return -1;
}

}  // namespace

struct Terminal::State {
    SCREEN* screen = nullptr;
    bool utf8 = false;
    bool colours = false;
    struct sigaction old_hup {};
    struct sigaction old_term {};
};

std::unique_ptr<Terminal> Terminal::open(std::string& error) {
    // The characters only: numbers keep their one spelling, so logs stay the same
    // everywhere.
    std::setlocale(LC_CTYPE, "");
    std::unique_ptr<Terminal> t(new Terminal());
    t->state_ = std::make_unique<State>();
    State& s = *t->state_;
    s.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // The escape key alone, not the start of a sequence, after this long.
    ESCDELAY = 25;
    s.screen = newterm(nullptr, stdout, stdin);
    if (!s.screen) {
        const char* term = std::getenv("TERM");
        error =
            std::string("cannot use the terminal") + (term ? std::string(" '") + term + "'" : std::string());
        return nullptr;
    }
    set_term(s.screen);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    curs_set(0);
    mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED, nullptr);
    mouseinterval(0);
    if (has_colors()) {
        start_color();
        use_default_colors();
        s.colours = true;
        for (int fg = 0; fg < 9; ++fg)
            for (int bg = 0; bg < 9; ++bg) {
                const int pair = 1 + fg * 9 + bg;
                if (pair >= COLOR_PAIRS) continue;
                init_pair(static_cast<short>(pair), colour_number(static_cast<terminal::Colour>(fg)),
                          colour_number(static_cast<terminal::Colour>(bg)));
            }
    }
    struct sigaction stop {};
    stop.sa_handler = on_stop_signal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGHUP, &stop, &s.old_hup);
    sigaction(SIGTERM, &stop, &s.old_term);
    return t;
}

Terminal::~Terminal() {
    if (!state_ || !state_->screen) return;
    endwin();
    delscreen(state_->screen);
    sigaction(SIGHUP, &state_->old_hup, nullptr);
    sigaction(SIGTERM, &state_->old_term, nullptr);
}

int Terminal::width() const { return getmaxx(stdscr); }
int Terminal::height() const { return getmaxy(stdscr); }

std::vector<TerminalEvent> Terminal::read(int timeout_ms) {
    std::vector<TerminalEvent> out;
    wtimeout(stdscr, timeout_ms);
    for (;;) {
        if (g_stop) {
            out.push_back({TerminalEvent::Kind::Stop, {}, 0, 0});
            return out;
        }
        wint_t ch = 0;
        const int got = wget_wch(stdscr, &ch);
        if (got == ERR) break;
        TerminalEvent e;
        if (got == KEY_CODE_YES) {
            switch (ch) {
                case KEY_UP:
                    e.key = {terminal::Key::Up, 0};
                    break;
                case KEY_DOWN:
                    e.key = {terminal::Key::Down, 0};
                    break;
                case KEY_LEFT:
                    e.key = {terminal::Key::Left, 0};
                    break;
                case KEY_RIGHT:
                    e.key = {terminal::Key::Right, 0};
                    break;
                case KEY_ENTER:
                    e.key = {terminal::Key::Enter, 0};
                    break;
                case KEY_BTAB:
                    e.key = {terminal::Key::BackTab, 0};
                    break;
                case KEY_BACKSPACE:
                    e.key = {terminal::Key::Backspace, 0};
                    break;
                case KEY_RESIZE:
                    e.kind = TerminalEvent::Kind::Resize;
                    break;
                case KEY_MOUSE: {
                    MEVENT m{};
                    if (getmouse(&m) != OK || !(m.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED))) continue;
                    e.kind = TerminalEvent::Kind::Click;
                    e.x = m.x;
                    e.y = m.y;
                    break;
                }
                default:
                    continue;  // a key play has no use for
            }
        } else {
            const auto c = static_cast<char32_t>(ch);
            if (c == U'\r' || c == U'\n') {
                e.key = {terminal::Key::Enter, 0};
            } else if (c == U'\t') {
                e.key = {terminal::Key::Tab, 0};
            } else if (c == 27) {
                e.key = {terminal::Key::Escape, 0};
            } else if (c == 127 || c == 8) {
                e.key = {terminal::Key::Backspace, 0};
            } else if (c == 3) {
                // Ctrl-C: leave at once, the way a terminal program does.
                e.kind = TerminalEvent::Kind::Stop;
            } else if (c < 0x20 || c == 0x7F || c > 0x10FFFF) {
                continue;
            } else {
                e.key = terminal::KeyPress::of(c);
            }
        }
        out.push_back(e);
        if (out.size() >= kMaxEventsAtOnce) break;
        wtimeout(stdscr, 0);
    }
    return out;
}

void Terminal::show(const terminal::Grid& grid) {
    const State& s = *state_;
    const int w = std::min(grid.width(), width()), h = std::min(grid.height(), height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const terminal::Cell& cell = grid.at(x, y);
            wchar_t text[2] = {static_cast<wchar_t>(s.utf8 ? cell.ch : fallback(cell.ch)), 0};
            attr_t attrs = A_NORMAL;
            if (cell.style.has(terminal::kBold)) attrs |= A_BOLD;
            if (cell.style.has(terminal::kDim)) attrs |= A_DIM;
            if (cell.style.has(terminal::kReverse)) attrs |= A_REVERSE;
            if (cell.style.has(terminal::kUnderline)) attrs |= A_UNDERLINE;
            if (cell.style.has(terminal::kItalic)) attrs |= A_ITALIC;
            short pair = 0;
            if (s.colours) {
                const int p = 1 + static_cast<int>(cell.style.fg) * 9 + static_cast<int>(cell.style.bg);
                if (p < COLOR_PAIRS) pair = static_cast<short>(p);
            }
            cchar_t cc{};
            setcchar(&cc, text, attrs, pair, nullptr);
            mvwadd_wch(stdscr, y, x, &cc);
        }
    wnoutrefresh(stdscr);
    doupdate();
}
