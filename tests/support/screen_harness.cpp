// Running the program on a key script and reading its screen back from the dump.
#include "support/screen_harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/charset.h"
#include "platform/cp437.h"

// Two routes lead to a ScreenDump. runQuillon writes the script to a temporary directory, spawns
// the built program through runProgram and parses the dump file it leaves. startHeadless starts
// the platform inside the test process instead, and currentScreen parses the dump text of that
// moment. Both end in parseDump, which turns the UTF-8 rows back into one byte per cell, so that a
// column is a plain index; the picture functions then cut regions out for comparison.
extern char** environ;

namespace {

// The colour and printer files of the user who runs the tests must not change what they see; a
// test that wants settings files gives a configuration directory of its own.
const bool userSettingsAside = [] {
    // This runs as a static initialiser, so the variable is set ahead of the tests, and child
    // processes inherit it through environ.
    setenv("XDG_CONFIG_HOME", "/nonexistent/quillon-tests", 1);
    return true;
}();

// A file that cannot be opened gives an empty string, so a program that left no dump yields a
// screen without rows, not an exception.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// UTF-8 of one screen row back to its CP437 bytes.
std::string cp437Row(const std::string& utf8) {
    std::string row;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t u = c;
        // The lead byte tells how many bytes follow and how many of its own bits count. For E2 95
        // 90, extra is 2 and E2 & 0F gives 2; adding six bits from each of the other two gives 95
        // and then 2550 hex, the double horizontal line.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
        if (extra > 0) u = c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            u = u << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += extra + 1;
        int byte = '?';
        if (u == ' ') {
            byte = ' ';
        } else {
            // The first match wins. Bytes 0 and 255 are left out of the search, so a character
            // found at neither 1 to 254 nor as a space stays '?'.
            for (int b = 1; b < 255; ++b) {
                if (platform::cp437Unicode[b] == u) {
                    byte = b;
                    break;
                }
            }
        }
        row += static_cast<char>(byte);
    }
    return row;
}

// Both letter cases are accepted, and any other character counts as 0.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// The environment of the child, as the test's own.
std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    std::string asan = "ASAN_OPTIONS=";
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // ASAN_OPTIONS is held back and added last. The colon put on here is taken off again after
        // the loop, so the value reaches the child unchanged; an empty value is not passed on.
        if (entry.rfind(asan, 0) == 0) {
            asan = entry + ":";
        } else {
            env.push_back(entry);
        }
    }
    if (asan.back() == ':') asan.pop_back();
    if (asan != "ASAN_OPTIONS=") env.push_back(asan);
    return env;
}

}  // namespace

std::string makeTempDir() {
    // mkdtemp writes the name it chose over the six X characters, so it needs a writable buffer,
    // and the same string is then the result.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    return pattern;
}

const std::string& ScreenDump::row(int r) const {
    // It is static so that the reference returned for a row outside the screen stays valid.
    static const std::string none;
    return r >= 0 && r < rowCount() ? rows[r] : none;
}

uint8_t ScreenDump::attr(int r, int c) const {
    if (r < 0 || r >= static_cast<int>(attrs.size())) return 0;
    if (c < 0 || c >= static_cast<int>(attrs[r].size())) return 0;
    return attrs[r][c];
}

std::string ScreenDump::text() const {
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) out += '\n';
        out += rows[r];
    }
    return out;
}

namespace {

std::string withoutTrailingBlanks(std::string_view row) {
    size_t end = row.find_last_not_of(' ');
    return std::string(row.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

}  // namespace

void PrintTo(const Picture& picture, std::ostream* out) {
    *out << '\n' << picture.text << '\n';
}

// The region is measured in cells, not in UTF-8 bytes, and may reach past any edge of the screen.
Picture ScreenDump::picture(int top, int left, int height, int width) const {
    std::string out;
    for (int r = top; r < top + height; ++r) {
        if (r > top) out += '\n';
        std::string line;
        for (int c = left; c < left + width; ++c) {
            const std::string& text = row(r);
            bool inside = c >= 0 && c < static_cast<int>(text.size());
            line += inside ? platform::glyphUtf8(static_cast<uint8_t>(text[size_t(c)])) : " ";
        }
        out += withoutTrailingBlanks(line);
    }
    return {out};
}

Picture ScreenDump::attrPicture(int top, int left, int height, int width,
                                const Legend& legend) const {
    std::string out;
    for (int r = top; r < top + height; ++r) {
        if (r > top) out += '\n';
        for (int c = left; c < left + width; ++c) {
            char letter = '?';
            // The first legend entry with the value gives the letter. Cells outside the screen
            // read as 0, so they take the letter of attribute 0 if the legend has one.
            for (const auto& [name, value] : legend) {
                if (value == attr(r, c)) {
                    letter = name;
                    break;
                }
            }
            out += letter;
        }
    }
    return {out};
}

Picture picture(std::string_view drawn) {
    if (!drawn.empty() && drawn.front() == '\n') drawn.remove_prefix(1);
    std::string out;
    while (true) {
        size_t end = drawn.find('\n');
        out += withoutTrailingBlanks(drawn.substr(0, end));
        // The last row has no line break after it, so the loop must end before end + 1 is used. A
        // break at the end of the drawing therefore adds an empty row: "ab \n" becomes "ab" and a
        // blank row, which differs from a picture one row high.
        if (end == std::string_view::npos) break;
        out += '\n';
        drawn.remove_prefix(end + 1);
    }
    return {out};
}

ScreenDump parseDump(const std::string& dump) {
    ScreenDump screen;
    std::istringstream in(dump);
    std::string line;
    bool attributes = false;
    while (std::getline(in, line)) {
        if (!attributes && line == "--") {
            attributes = true;
        } else if (!attributes) {
            screen.rows.push_back(cp437Row(line));
        } else {
            std::vector<uint8_t> row;
            // Two digits make one cell, so "1F07" gives 1F and 07; an odd digit at the end is
            // dropped.
            for (size_t i = 0; i + 1 < line.size(); i += 2)
                row.push_back(static_cast<uint8_t>(hexDigit(line[i]) << 4 | hexDigit(line[i + 1])));
            screen.attrs.push_back(row);
        }
    }
    return screen;
}

ProcessResult runProgram(const std::vector<std::string>& args, const std::string& dir) {
    const std::string outPath = dir + "/.stdout.txt", errPath = dir + "/.stderr.txt";
    // posix_spawnp takes pointers to writable characters, so the arguments are copied. cargs
    // points into these copies, which must not change until the spawn is done. args needs at least
    // the program's name.
    std::vector<std::string> argv = args;
    std::vector<char*> cargs;
    for (std::string& a : argv)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // File actions are carried out in order. The output files are opened before the change of
    // directory, so a relative dir means the same place here as in readFile below.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    std::vector<std::string> env = childEnvironment();
    std::vector<char*> cenv;
    for (std::string& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    // The error number is the return value, not errno. When it is not 0 there is no child to wait
    // for, and the status stays -1.
    int failed = posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);

    ProcessResult result;
    if (failed == 0) {
        int status = 0;
        // A signal can interrupt the wait before the child has ended, so it is repeated in that
        // case.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        result.stderrText = std::string("cannot run ") + cargs[0];
    }
    result.stdoutText = readFile(outPath);
    // The text is appended so that a "cannot run" message set above is kept.
    result.stderrText += readFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

RunResult runQuillon(const std::string& script, const std::vector<std::string>& args,
                     const std::string& clock) {
    // The script, the dump and the captured outputs share the program's working directory, which
    // is deleted before the return. A test that needs the files a program leaves has to call
    // runProgram with a directory of its own.
    std::string dir = makeTempDir();
    std::string scriptPath = dir + "/keys.txt", dumpPath = dir + "/screen.dump";
    writeFile(scriptPath, script);

    std::vector<std::string> argv = {QUILLON_BINARY, "--script", scriptPath, "--dump", dumpPath};
    if (!clock.empty()) argv.insert(argv.end(), {"--clock", clock});
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessResult run = runProgram(argv, dir);

    RunResult result;
    result.status = run.status;
    result.stderrText = run.stderrText;
    result.dumpText = readFile(dumpPath);
    result.screen = parseDump(result.dumpText);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return result;
}

void startHeadless(const std::string& script, platform::Adapter adapter, int displayRows) {
    platform::StartOptions options;
    options.adapter = adapter;
    options.displayRows = displayRows;
    options.headless = true;
    options.inProcess = true;
    options.scriptName = "script";
    // The script is handed over as text, so an in-process run needs no script file.
    options.scriptText = script;
    platform::start(options);
}

ScreenDump currentScreen() {
    return parseDump(platform::dumpScreen());
}
