// Runs the program on a key script, headless, and reads back its screen: as a child process
// (runQuillon) or inside the test process (startHeadless, currentScreen, runUntilIdle). The
// names stay in the global namespace so that every screen test reads them plainly.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

// A region of the screen drawn as text, one line per row; a failed comparison prints it as
// drawn, not as escaped bytes.
struct Picture {
    std::string text;
    bool operator==(const Picture&) const = default;
};
void PrintTo(const Picture& picture, std::ostream* out);

// The screen of a dump: CP437 characters and attribute bytes, row by row.
struct ScreenDump {
    std::vector<std::string> rows;            // CP437 bytes, one string per row
    std::vector<std::vector<uint8_t>> attrs;  // attribute bytes, one vector per row

    int rowCount() const { return static_cast<int>(rows.size()); }
    const std::string& row(int r) const;  // an empty string past the last row
    uint8_t attr(int r, int c) const;     // 0 outside the screen
    std::string text() const;             // every row joined by '\n'

    // A region as text, its rows joined by '\n', each character as the UTF-8 of the glyph it
    // shows (so a test can draw the box it expects); blanks at the end of a row are dropped, so
    // that the picture in the test source holds none. Cells past the screen's edge are blanks.
    Picture picture(int row, int col, int height, int width) const;
    // A region's attributes, one letter per cell as the legend names them, rows joined by '\n';
    // an attribute the legend does not name shows as '?'.
    using Legend = std::vector<std::pair<char, uint8_t>>;
    Picture attrPicture(int row, int col, int height, int width, const Legend& legend) const;
};

// A picture written as a raw string in a test: the line break that opens it is dropped, and so
// are blanks at the end of each row, as ScreenDump::picture drops them.
Picture picture(std::string_view drawn);

// Parses the text of a dump: UTF-8 rows, a "--" line, rows of hex attribute bytes.
ScreenDump parseDump(const std::string& dump);

struct RunResult {
    int status = -1;  // exit status of the program, -1 when it did not exit normally
    std::string stderrText;
    std::string dumpText;  // the dump file as written
    ScreenDump screen;     // the dump, parsed
};

// Runs a program (argv[0] searched along PATH) in `dir` with no input, and gives its exit status
// (-1 when it did not exit normally) and what it wrote on its two outputs.
struct ProcessResult {
    int status = -1;
    std::string stdoutText;
    std::string stderrText;
};
ProcessResult runProgram(const std::vector<std::string>& args, const std::string& dir);
// A new empty directory under the system's temporary directory.
std::string makeTempDir();

// Runs the built program with `--script <file> --dump <file>` and `args` in a fresh temporary
// working directory; with `--clock <clock>` when clock is not empty.
RunResult runQuillon(const std::string& script, const std::vector<std::string>& args = {},
                     const std::string& clock = "");

// Starts the platform headless in this process on the script; a used-up script then throws
// platform::ScriptExhausted from the wait that finds it empty. displayRows: the rows the pretend
// display shows at once (0 for any).
void startHeadless(const std::string& script, platform::Adapter adapter = platform::Adapter::vga,
                   int displayRows = 0);

// The screen as the in-process run shows it now.
ScreenDump currentScreen();

// Runs f; false when the script ran out on the way (the screen is left as it was then), true
// when f returned.
template <class F>
bool runUntilIdle(F&& f) {
    try {
        f();
        return true;
    } catch (const platform::ScriptExhausted&) {
        return false;
    }
}
