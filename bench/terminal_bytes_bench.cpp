// Bytes the terminal back end writes for typical frames, against the least they could cost
// (the changed cells themselves), in each colour mode; and the time it takes to work them out.
// Counters: bytes written, least cost, and their ratio. Aims: no ratio above 1.5, a one-line
// scroll of the list under two rows of output, the first frame of the start screen under 6 KB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/terminal/least_cost.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/terminal/painter.h"

namespace {

using platform::ColourMode;
using Cells = std::vector<uint16_t>;

constexpr int columns = 80, rows = 25;

uint8_t cp437Of(char32_t u) {
    for (int b = 0x20; b < 0x100; ++b) {
        if (platform::cp437Unicode[b] == u) return static_cast<uint8_t>(b);
    }
    for (int b = 1; b < 0x20; ++b) {
        if (platform::cp437Unicode[b] == u) return static_cast<uint8_t>(b);
    }
    return '?';
}

// The screen of a dump: UTF-8 rows, "--", rows of hex attribute bytes.
bool parseDump(const std::string& text, Cells& cells) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.size() < 2 * rows + 1 || lines[rows] != "--") return false;
    cells.assign(columns * rows, 0x0720);
    for (int r = 0; r < rows; ++r) {
        const std::string& s = lines[r];
        const std::string& a = lines[rows + 1 + r];
        size_t i = 0;
        for (int c = 0; c < columns && i < s.size(); ++c) {
            unsigned char b = s[i];
            int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
            char32_t u = extra == 0 ? b : b & (0x3F >> extra);
            for (int k = 1; k <= extra && i + k < s.size(); ++k)
                u = u << 6 | (s[i + k] & 0x3F);
            i += 1 + extra;
            uint8_t attr = static_cast<uint8_t>(std::stoi(a.substr(2 * c, 2), nullptr, 16));
            cells[r * columns + c] = static_cast<uint16_t>(attr << 8 | cp437Of(u));
        }
    }
    return true;
}

// A screen like the start screen, for when the program cannot be run.
Cells syntheticStartScreen() {
    Cells cells(columns * rows, 0x1720);
    auto put = [&](int r, int c, const std::string& t, uint8_t attr) {
        for (unsigned char ch : t)
            cells[r * columns + c++] = static_cast<uint16_t>(attr << 8 | ch);
    };
    put(0, 0, std::string(80, ' '), 0x70);
    put(0, 1, " File    View    Tasks  Print    QUILLON      Sort/Filter  Options  Help", 0x70);
    put(2, 0, "A H Start    Due   All Com Rema Pr Description             Assigned to   Create ",
        0x70);
    put(24, 0, std::string(80, ' '), 0x70);
    put(24, 0, "\"Quillon\" 1.0", 0x70);
    return cells;
}

// The program's own first screen, from a headless run with an empty key script.
Cells startScreen() {
    static Cells cells = [] {
        Cells c;
        char dir[] = "/tmp/quillon-bench-XXXXXX";
        if (!mkdtemp(dir)) return syntheticStartScreen();
        std::string d = dir;
        std::ofstream(d + "/keys").close();
        std::string command =
            "cd " + d + " && " + QUILLON_BINARY + " --script keys --dump dump > /dev/null 2>&1";
        bool ok = std::system(command.c_str()) == 0;
        std::ifstream dump(d + "/dump");
        std::stringstream text;
        text << dump.rdbuf();
        std::system(("rm -rf " + d).c_str());
        if (!ok || !parseDump(text.str(), c)) {
            std::fprintf(stderr, "(the program's dump could not be read; a synthetic screen)\n");
            return syntheticStartScreen();
        }
        return c;
    }();
    return cells;
}

void put(Cells& cells, int r, int c, const std::string& text, uint8_t attr) {
    for (unsigned char ch : text) {
        if (c < columns) cells[r * columns + c++] = static_cast<uint16_t>(attr << 8 | ch);
    }
}

// The start screen with a full list: one task on every list row.
Cells listScreen() {
    Cells cells = startScreen();
    for (int r = 3; r < 24; ++r) {
        put(cells, r, 0, std::string(80, ' '), 0x17);
        put(cells, r, 0, "A", 0x17);
        put(cells, r, 9, "01-05-27 01-09-30  12  4  8  3", 0x17);
        put(cells, r, 35, "Task " + std::to_string(r) + " of the project plan", 0x17);
        put(cells, r, 59, "Somebody " + std::to_string(r % 7), 0x17);
    }
    return cells;
}

struct Transition {
    Cells before, after;
    std::vector<platform::ScrollOp> scrolls;
    bool first = false;  // onto a terminal that shows nothing yet
};

platform::Frame frameOf(const Cells& cells, std::vector<platform::ScrollOp> scrolls = {}) {
    platform::Frame f;
    f.cells = cells.data();
    f.cursorVisible = false;
    f.scrolls = std::move(scrolls);
    return f;
}

void measure(benchmark::State& state, const Transition& t) {
    ColourMode mode = static_cast<ColourMode>(state.range(0));
    platform::Painter shown(mode);
    std::string out;
    if (!t.first) shown.paint(frameOf(t.before), true, out);
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::Painter painter = shown;
        std::string o;
        platform::Frame f = frameOf(t.after, t.scrolls);
        state.ResumeTiming();
        painter.paint(f, true, o);
        bytes = o.size();
        benchmark::DoNotOptimize(o.data());
    }
    Cells nothing(t.after.size(), 0xFFFF);  // a terminal showing none of the cells
    size_t least = rig::leastCost(t.first ? nothing : t.before, t.after, mode);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["least"] = static_cast<double>(least);
    state.counters["ratio"] = least ? static_cast<double>(bytes) / least : 0;
}

void firstFrame(benchmark::State& state) {
    Transition t;
    t.after = startScreen();
    t.first = true;
    measure(state, t);
}

void oneCell(benchmark::State& state) {
    Transition t;
    t.before = t.after = startScreen();
    put(t.after, 3, 35, "R", 0x1F);
    measure(state, t);
}

void oneRow(benchmark::State& state) {
    Transition t;
    t.before = t.after = listScreen();
    put(t.after, 10, 0,
        "A        01-06-02 01-07-14  40 10 30  1  Rewritten task with another text  ", 0x1F);
    measure(state, t);
}

void listScroll(benchmark::State& state) {
    Transition t;
    t.before = listScreen();
    t.after = t.before;
    // The BIOS scroll of the list area by one line, then the new task on the last list row.
    std::copy(t.before.begin() + 4 * columns, t.before.begin() + 24 * columns,
              t.after.begin() + 3 * columns);
    put(t.after, 23, 0, std::string(80, ' '), 0x17);
    put(t.after, 23, 0, "B        01-08-01 01-08-20   6  0  6  2  The task that scrolled into view",
        0x17);
    t.scrolls.push_back({3, 0, 23, 79, 1});
    measure(state, t);
}

Cells withWindow(Cells cells) {
    const int top = 8, left = 10, bottom = 15, right = 69;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            uint8_t ch = r == top || r == bottom ? 0xC4 : c == left || c == right ? 0xB3 : ' ';
            cells[r * columns + c] = static_cast<uint16_t>(0x4F << 8 | ch);
        }
    }
    cells[top * columns + left] = 0x4FDA;
    cells[top * columns + right] = 0x4FBF;
    cells[bottom * columns + left] = 0x4FC0;
    cells[bottom * columns + right] = 0x4FD9;
    put(cells, 10, 31, "Quit without saving?", 0x4F);
    put(cells, 13, 24, " Yes ", 0x70);
    put(cells, 13, 38, "No", 0x4F);
    put(cells, 13, 56, "Cancel", 0x4F);
    return cells;
}

void windowOpened(benchmark::State& state) {
    Transition t;
    t.before = listScreen();
    t.after = withWindow(t.before);
    measure(state, t);
}

void windowClosed(benchmark::State& state) {
    Transition t;
    t.after = listScreen();
    t.before = withWindow(t.after);
    measure(state, t);
}

void colourModes(benchmark::internal::Benchmark* b) {
    b->ArgName("colours")->Arg(0)->Arg(1)->Arg(2);  // 16, 256, 24-bit
}

BENCHMARK(firstFrame)->Apply(colourModes);
BENCHMARK(oneCell)->Apply(colourModes);
BENCHMARK(oneRow)->Apply(colourModes);
BENCHMARK(listScroll)->Apply(colourModes);
BENCHMARK(windowOpened)->Apply(colourModes);
BENCHMARK(windowClosed)->Apply(colourModes);

}  // namespace

BENCHMARK_MAIN();
