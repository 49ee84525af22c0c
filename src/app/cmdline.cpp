// Parsing the command line and reading the key script of a headless run.
#include "app/cmdline.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace app {

namespace {

// One row of the table below, which pairs an adapter name as typed after --adapter with its kind.
// The row with a null name ends the table.
struct AdapterName {
    const char* name;
    platform::Adapter kind;
};

// clang-format off
//  name         adapter
const AdapterName adapterNames[] = {
    {"vga",      platform::Adapter::vga},
    {"ega",      platform::Adapter::ega},
    {"mcga",     platform::Adapter::mcga},
    {"cga",      platform::Adapter::cga},
    {"mono",     platform::Adapter::mono},
    {"hercules", platform::Adapter::hercules},
    {nullptr,    platform::Adapter::vga},
};
// clang-format on

bool adapterFor(const std::string& name, platform::Adapter& kind) {
    // The walk stops at the null name, so the kind in that last row is never handed out. The match
    // is exact, including case: "vga" is found, "VGA" is not.
    for (const AdapterName* a = adapterNames; a->name != nullptr; ++a) {
        if (name == a->name) {
            kind = a->kind;
            return true;
        }
    }
    // The caller's kind keeps its earlier value when the name is unknown.
    return false;
}

// Takes the value of an option given as "--name VALUE" or "--name=VALUE".
bool optionValue(const std::string& arg, const char* name, int& i, int argc, char** argv,
                 std::string& value, std::string& problem) {
    // A true result means that the argument was this option, not that a value was found: the
    // caller has to look at the problem text before it uses the value.
    std::string prefix = std::string(name) + "=";
    // Searching backwards from position 0 can only match at the start. "--dump=a=b" gives "a=b",
    // and "--dump=" gives an empty value without a problem.
    if (arg.rfind(prefix, 0) == 0) {
        value = arg.substr(prefix.size());
        return true;
    }
    if (arg != name) return false;
    if (i + 1 >= argc) {
        problem = std::string(name) + " needs a value";
        return true;
    }
    // Moving the caller's index on keeps its loop from reading the value as an argument of its
    // own. The value is taken whatever it looks like, so "--script --quiet" names a script
    // "--quiet".
    value = argv[++i];
    return true;
}

// "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD", midnight) in local time, as microseconds since the
// Unix epoch; false for anything else.
bool clockTime(const std::string& text, int64_t& micros) {
    std::tm t{};
    int consumed = 0;
    // The first %n notes the length after the date and the second overwrites it after the time: 10
    // for "2024-03-05", 19 for "2024-03-05 08:30:00".
    int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%n %2d:%2d:%2d%n", &t.tm_year, &t.tm_mon,
                             &t.tm_mday, &consumed, &t.tm_hour, &t.tm_min, &t.tm_sec, &consumed);
    // Only a bare date or a complete time passes. "2024-03-05 08:30" yields 5 fields and is
    // refused; "2024-03-05x" yields 3, but 10 characters consumed out of 11.
    if ((fields != 3 && fields != 6) || consumed != static_cast<int>(text.size())) return false;
    if (t.tm_year < 1980 || t.tm_year > 2079 || t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 ||
        t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59)
        return false;
    // Kept because mktime rewrites the fields: 31 April comes back as 1 May, and the changed day
    // gives the bad date away.
    const int day = t.tm_mday;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // A negative value lets mktime work out whether summer time applies on that date.
    t.tm_isdst = -1;
    std::time_t seconds = std::mktime(&t);
    if (seconds == static_cast<std::time_t>(-1) || t.tm_mday != day) return false;  // 31 April
    micros = static_cast<int64_t>(seconds) * 1'000'000;
    return true;
}

// An empty path stays empty, since that stands for an option not given. When the current directory
// can't be read, the path is returned still relative.
std::string fromStartDirectory(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) == nullptr) return path;
    return std::string(here) + "/" + path;
}

// "COLSxROWS" for a headless screen: 80 to 132 columns, 24 to 104 rows.
bool screenSize(const std::string& text, int& columns, int& rows) {
    // The count of characters read exposes trailing text: "80x24x" matches both numbers but stops
    // at 5 of 6. Columns and rows may already be overwritten when the result is false.
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%3dx%3d%n", &columns, &rows, &consumed) != 2 ||
        consumed != static_cast<int>(text.size()))
        return false;
    return columns >= platform::minColumns && columns <= platform::maxColumns &&
           rows >= platform::minTextRows && rows <= platform::maxTextRows;
}

}  // namespace

// The size limits and adapter names are written out by hand here, so a change to the platform
// limits or to adapterNames has to be repeated in this text.
const char* usageText() {
    return "usage: quillon [options] [--] [TASKFILE]\n"
           "       quillon --export csv|json|ics|txt|pdf [--output FILE] [--sort KEYS]\n"
           "               [--filter FILE.QLF] [--level N] TASKFILE\n"
           "       quillon --import csv|json|taskwarrior|ics FILE [--output NEW.QLN]\n"
           "       quillon --sync URL [--user NAME] [--insecure-http] TASKFILE\n"
           "  --script FILE       play FILE as keyboard and mouse input, without a terminal\n"
           "  --dump FILE         with --script: write the screen as text to FILE at the end\n"
           "  --screenshot FILE   with --script: write the screen as a PNG picture at the end\n"
           "  --clock TIME        with --script: start the clock at TIME (\"YYYY-MM-DD "
           "HH:MM:SS\")\n"
           "  --adapter KIND      display adapter: vga (default), ega, mcga, cga, mono, hercules\n"
           "  --size COLSxROWS    with --script: a screen of that size (80x24 to 132x104)\n"
           "  --quiet             no bell\n"
           "  --truecolor         use 24-bit colour even when the terminal does not say it has it\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "Terminals:\n"
           "  In tmux inside an xterm that sends 8-bit meta characters, Alt+letter arrives as\n"
           "  accented letters: set XTerm*metaSendsEscape: true in ~/.Xresources.\n"
           "  rxvt-unicode keeps Alt+S for its scrollback search: turn it off with\n"
           "  URxvt.perl-ext-common: default,-searchable-scrollback in ~/.Xresources.\n";
}

// The loop stops at the first problem, and the later checks run only while there is none, so the
// earliest message is the one returned. Rules between options wait until the loop ends, which lets
// --dump come before --script.
std::string parseCommandLine(int argc, char** argv, CommandLine& line) {
    std::string problem;
    bool optionsEnded = false;  // after "--" every argument is the task file's name
    for (int i = 1; i < argc && problem.empty(); ++i) {
        std::string arg = argv[i];
        std::string value;
        if (optionsEnded) {
            if (!line.taskFile.empty()) problem = "only one task file can be named";
            line.taskFile = arg;
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option later on the line is still reported.
            line.showHelp = true;
        } else if (arg == "--version") {
            line.showVersion = true;
        } else if (arg == "--quiet") {
            line.options.quiet = true;
        } else if (arg == "--truecolor") {
            line.options.forceTrueColour = true;
        } else if (optionValue(arg, "--script", i, argc, argv, value, problem)) {
            line.options.headless = true;
            line.options.scriptName = value;
        } else if (optionValue(arg, "--dump", i, argc, argv, value, problem)) {
            line.options.dumpPath = value;
        } else if (optionValue(arg, "--screenshot", i, argc, argv, value, problem)) {
            line.options.screenshotPath = value;
        } else if (optionValue(arg, "--clock", i, argc, argv, value, problem)) {
            // Without the test for an earlier problem, a missing value would be reported as a bad
            // time instead.
            if (problem.empty() && !clockTime(value, line.options.startMicros))
                problem = "bad --clock time \"" + value + "\" (YYYY-MM-DD HH:MM:SS)";
        } else if (optionValue(arg, "--adapter", i, argc, argv, value, problem)) {
            if (problem.empty() && !adapterFor(value, line.options.adapter))
                problem = "unknown adapter \"" + value + "\"";
        } else if (optionValue(arg, "--size", i, argc, argv, value, problem)) {
            if (problem.empty() &&
                !screenSize(value, line.options.displayColumns, line.options.displayHeight))
                problem = "bad --size \"" + value + "\" (COLSxROWS, 80x24 to 132x104)";
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            problem = "unknown option \"" + arg + "\"";
        } else if (line.taskFile.empty()) {
            line.taskFile = arg;
        } else {
            problem = "only one task file can be named";
        }
    }
    if (problem.empty() && !line.options.headless &&
        (!line.options.dumpPath.empty() || !line.options.screenshotPath.empty()))
        problem = "--dump and --screenshot go with --script";
    // A start time of zero or more counts as given; clockTime accepts no year before 1980, so its
    // results lie above zero.
    if (problem.empty() && !line.options.headless && line.options.startMicros >= 0)
        problem = "--clock goes with --script";
    // The program changes its directory to the task file's (and Save As may change it again):
    // names given relative to where it was started are taken from there.
    line.options.dumpPath = fromStartDirectory(line.options.dumpPath);
    line.options.screenshotPath = fromStartDirectory(line.options.screenshotPath);
    // Columns above zero show that --size was given, as screenSize accepts no smaller width than
    // the platform's minimum.
    if (problem.empty() && !line.options.headless && line.options.displayColumns > 0)
        problem = "--size goes with --script";
    return problem;
}

// The script's name is left as typed, unlike the output paths, so a relative one has to be read
// before the program changes directory. The text is stored before the check and stays in the
// options if that throws.
void readScript(platform::StartOptions& options) {
    options.scriptText = platform::readScriptFile(options.scriptName);
    platform::checkScript(options.scriptName, options.scriptText);
}

}  // namespace app
