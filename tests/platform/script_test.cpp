// The key script: tokens to input events, errors with their positions, and the virtual clock
// that the script's waits and the program's timeouts move.
#include "platform/script.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/system.h"

using namespace platform;

namespace {

// Each script parsed here goes by the name keys.txt, which is why that name leads the messages the
// error cases expect.
std::vector<ScriptStep> parse(const std::string& text) {
    return parseScript("keys.txt", text);
}

// Turns the thrown error into its text so a table of cases can compare plain strings. A script
// that parses gives "(no error)", so a missing throw fails as a mismatch that shows what happened.
// An exception of another type passes through and fails the test.
std::string errorOf(const std::string& text) {
    try {
        parse(text);
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "(no error)";
}

// The code holds the scan code in its high byte and the character in its low byte: Enter is
// 0x1C0D, scan code 0x1C and character 0x0D. In shift, 0x02 is Shift, 0x04 is Ctrl and 0x08 is
// Alt, and they add up: C-S-F1 expects 0x06.
struct KeyCase {
    const char* token;
    uint16_t code;
    uint8_t shift;
};

}  // namespace

// A modifier may change the scan code, the character or both. x and X share scan code 0x2D and
// differ in character and shift; C-a keeps the scan code of a but gives character 0x01; Left goes
// from 0x4BE0 to 0x73E0 with Ctrl and to 0x9B00 with Alt. With both Ctrl and Shift on F1, the Ctrl
// code is the one expected.
TEST(Script, KeyTokensGiveThePcKeyCodeAndTheModifiersTheyWereTypedWith) {
    // clang-format off
    const KeyCase cases[] = {
        {"Enter",  0x1C0D, 0x00}, {"Esc",    0x011B, 0x00}, {"Tab",    0x0F09, 0x00},
        {"S-Tab",  0x0F00, 0x02}, {"BSpace", 0x0E08, 0x00}, {"Space",  0x3920, 0x00},
        {"x",      0x2D78, 0x00}, {"X",      0x2D58, 0x02}, {"S-a",    0x1E41, 0x02},
        {"C-a",    0x1E01, 0x04}, {"C-d",    0x2004, 0x04}, {"C-o",    0x180F, 0x04},
        {"M-f",    0x2100, 0x08}, {"M-1",    0x7800, 0x08}, {"M-0",    0x8100, 0x08},
        {"F1",     0x3B00, 0x00}, {"F10",    0x4400, 0x00}, {"F11",    0x8500, 0x00},
        {"F12",    0x8600, 0x00}, {"S-F1",   0x5400, 0x02}, {"S-F8",   0x5B00, 0x02},
        {"C-F1",   0x5E00, 0x04}, {"M-F1",   0x6800, 0x08}, {"Up",     0x48E0, 0x00},
        {"Down",   0x50E0, 0x00}, {"Left",   0x4BE0, 0x00}, {"Right",  0x4DE0, 0x00},
        {"Home",   0x47E0, 0x00}, {"End",    0x4FE0, 0x00}, {"PgUp",   0x49E0, 0x00},
        {"PgDn",   0x51E0, 0x00}, {"Ins",    0x52E0, 0x00}, {"Del",    0x53E0, 0x00},
        {"S-Up",   0x48E0, 0x02}, {"S-Left", 0x4BE0, 0x02}, {"C-Left", 0x73E0, 0x04},
        {"C-Right",0x74E0, 0x04}, {"C-End",  0x75E0, 0x04}, {"C-Home", 0x77E0, 0x04},
        {"C-PgDn", 0x76E0, 0x04}, {"C-PgUp", 0x84E0, 0x04}, {"C-Up",   0x8DE0, 0x04},
        {"C-Down", 0x91E0, 0x04}, {"C-Ins",  0x92E0, 0x04}, {"C-Del",  0x93E0, 0x04},
        {"M-Left", 0x9B00, 0x08}, {"M-Right",0x9D00, 0x08}, {"M-Up",   0x9800, 0x08},
        {"M-Down", 0xA000, 0x08}, {"C-KP-",  0x8E00, 0x04}, {"C-KP+",  0x9000, 0x04},
        {"M-BSpace",0x0E00, 0x08}, {"M-Esc", 0x0100, 0x08}, {"C-S-F1", 0x5E00, 0x06},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.token);
        auto steps = parse(c.token);
        // Must be an ASSERT: the lines below read steps[0], which an empty result would not have.
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].input().kind, InputEvent::key);
        EXPECT_EQ(steps[0].input().keyCode, c.code);
        EXPECT_EQ(steps[0].input().shift, c.shift);
    }
}

TEST(Script, StringsTypeTheirCharactersAndMapUtf8BackToCodePage437) {
    // Two literals are joined into one script. The first is raw, so the script itself holds the
    // escapes \" and \\; the second is not, so the compiler turns \xC3\xA9 into real UTF-8 bytes.
    // The blank that opens the second one separates the two quoted strings.
    auto steps = parse(R"("Ra 1\"\\")"
                       " \"\xC3\xA9\xE2\x94\x82\"");  // é and │
    std::vector<std::pair<uint16_t, uint8_t>> got;
    for (const ScriptStep& s : steps)
        got.push_back({s.input().keyCode, s.input().shift});
    // Characters on a key carry its scan code, and R and the double quote also carry Shift. The
    // last two have a zero scan code and only their code page 437 byte: é is 0x82 and │ is 0xB3.
    std::vector<std::pair<uint16_t, uint8_t>> want = {{0x1352, 0x02}, {0x1E61, 0},    {0x3920, 0},
                                                      {0x0231, 0},    {0x2822, 0x02}, {0x2B5C, 0},
                                                      {0x0082, 0},    {0x00B3, 0}};
    EXPECT_EQ(got, want);
}

TEST(Script, MouseTokensPressAndReleaseInCells) {
    // A click is a press and a release, a double click is two of those pairs, and the other tokens
    // give one event each, so six tokens make ten steps. The row comes before the column. A move
    // reports the button as the tokens before it left it: 1 at 4,5 after the down, 0 at 1,1 after
    // the up.
    auto steps = parse("click:3,7 dclick:0,1 down:2,2 move:4,5 up:4,6 move:1,1");
    std::vector<std::tuple<int, int, int>> got;
    for (const ScriptStep& s : steps) {
        ASSERT_EQ(s.input().kind, InputEvent::mouse);
        got.push_back({s.input().row, s.input().col, s.input().buttons});
    }
    std::vector<std::tuple<int, int, int>> want = {{3, 7, 1}, {3, 7, 0}, {0, 1, 1}, {0, 1, 0},
                                                   {0, 1, 1}, {0, 1, 0}, {2, 2, 1}, {4, 5, 1},
                                                   {4, 6, 0}, {1, 1, 0}};
    EXPECT_EQ(got, want);
}

TEST(Script, AltAloneIsAPressAndAReleaseOfTheModifier) {
    auto steps = parse("Alt");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].input().kind, InputEvent::modifiers);
    EXPECT_EQ(steps[0].input().shift, SHIFT_ALT);
    EXPECT_EQ(steps[1].input().kind, InputEvent::modifiers);
    EXPECT_EQ(steps[1].input().shift, 0);
}

TEST(Script, WaitsAndComments) {
    // A comment runs to the end of its line, and a quote inside it opens no string. Newlines, tabs
    // and repeated blanks all just separate tokens, which leaves three steps.
    auto steps = parse("# a comment \"not a string\"\n  wait:1.5 Enter # more\n\twait:2");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, ScriptStep::wait);
    EXPECT_EQ(steps[0].micros, 1'500'000);
    EXPECT_EQ(steps[1].input().keyCode, 0x1C0D);
    EXPECT_EQ(steps[2].micros, 2'000'000);
}

// Positions are line:column, both from 1, at the start of the token. Columns count characters, not
// bytes: after é and a blank, the next token is at 3 although é takes two bytes. A tab is one
// column and a leading byte-order mark none. A faulty string is reported at its opening quote, and
// a string cannot run past its line. Control characters and invalid bytes are shown as \x escapes,
// while a valid character such as the euro sign is shown as it is.
TEST(Script, ErrorsNameTheFileThePositionAndTheToken) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"Enter\nEsc\nTab   Entr",    "keys.txt:3:7: unknown key \"Entr\""},
        {"C-",                        "keys.txt:1:1: unknown key \"C-\""},
        {"Q-a",                       "keys.txt:1:1: unknown key \"Q-a\""},
        {"C-1",                       "keys.txt:1:1: no key for \"C-1\""},
        {"wait:",                     "keys.txt:1:1: bad wait time \"wait:\""},
        {"wait:-1",                   "keys.txt:1:1: bad wait time \"wait:-1\""},
        {"wait:1.2.3",                "keys.txt:1:1: bad wait time \"wait:1.2.3\""},
        {"wait:99999999",             "keys.txt:1:1: wait too long \"wait:99999999\""},
        {"x click:3",                 "keys.txt:1:3: bad mouse position \"click:3\""},
        {"move:1,2,3",                "keys.txt:1:1: bad mouse position \"move:1,2,3\""},
        {"up:12345,1",                "keys.txt:1:1: bad mouse position \"up:12345,1\""},
        {"  \"abc",                   "keys.txt:1:3: unterminated string \"\"abc\""},
        {"\"ab\ncd\"",                "keys.txt:1:1: unterminated string \"\"ab\""},
        {"\"a\\n\"",                  "keys.txt:1:1: bad escape in string \"\"a\\n\""},
        {"\"\xE2\x82\xAC\"",          "keys.txt:1:1: character not in code page 437 in string \"\"\xE2\x82\xAC\"\""},
        {"\"\xFF\"",                  "keys.txt:1:1: invalid UTF-8 in string \"\"\\xFF\"\""},
        {"\xC2\x9B""1m",               "keys.txt:1:1: unknown key \"\\xC2\\x9B1m\""},
        {"x \x9B""2J",                  "keys.txt:1:3: unknown key \"\\x9B2J\""},
        {"# \"x\"\n\twait:1 Entr",       "keys.txt:2:9: unknown key \"Entr\""},
        {"\xEF\xBB\xBF""Entr",           "keys.txt:1:1: unknown key \"Entr\""},
        {"\xC3\xA9 \xE2\x82\xAC",     "keys.txt:1:3: unknown key \"\xE2\x82\xAC\""},
        {"Ent\x01r",                  "keys.txt:1:1: unknown key \"Ent\\x01r\""},
    };
    // clang-format on
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(errorOf(text), message);
    }
}

TEST(Script, CheckScriptThrowsTheSameErrorAndStartTouchesNothingOnABadScript) {
    EXPECT_THROW(checkScript("k", "Entr"), ScriptError);
    StartOptions o;
    o.headless = o.inProcess = true;
    o.scriptName = "k";
    // The bad token follows a good one, so the throw shows that start parses the whole text up
    // front and not step by step during the run.
    o.scriptText = "Enter bogus";
    EXPECT_THROW(start(o), ScriptError);
}

// The virtual clock: waits of the script against the program's timeouts.
class VirtualClock : public ::testing::Test {
  protected:
    // Gives the test a fresh back end and notes its clock before any step is taken. It must run
    // first in each test, since backend_ is null until then and elapsed() reads through it.
    void load(const std::string& text) {
        StartOptions o;
        o.headless = o.inProcess = true;
        backend_ = std::make_unique<HeadlessBackend>(o, parse(text));
        start_ = backend_->nowMicros();
    }
    int64_t elapsed() { return backend_->nowMicros() - start_; }

    std::unique_ptr<HeadlessBackend> backend_;
    int64_t start_ = 0;
    InputEvent event;
};

TEST_F(VirtualClock, StartsAtTheSystemTimeAndInputArrivesWithNoTimePassing) {
    load("Enter Esc");
    // The clock is compared in microseconds with a tolerance of five seconds, because time() gives
    // whole seconds and the test itself takes some time.
    EXPECT_NEAR(static_cast<double>(start_), static_cast<double>(time(nullptr)) * 1e6, 5e6);
    EXPECT_TRUE(backend_->wait(5'000'000, event));
    EXPECT_EQ(event.keyCode, 0x1C0D);
    // A timeout of 0 still delivers an input that is already due; it only forbids waiting for one.
    EXPECT_TRUE(backend_->wait(0, event));
    EXPECT_EQ(event.keyCode, 0x011B);
    EXPECT_EQ(elapsed(), 0);
}

// The ten seconds are used up piece by piece: two timeouts of 4 s take 8 and return false, and the
// third needs only the remaining 2. The clock therefore ends at 10 s, not at 12, because the key
// cuts the last timeout short.
TEST_F(VirtualClock, ATimeoutShorterThanTheWaitTakesItsShareAndLeavesTheRest) {
    load("wait:10 Enter");
    EXPECT_FALSE(backend_->wait(0, event));  // a look lets no time pass
    EXPECT_EQ(elapsed(), 0);
    EXPECT_FALSE(backend_->wait(4'000'000, event));
    EXPECT_EQ(elapsed(), 4'000'000);
    EXPECT_FALSE(backend_->wait(4'000'000, event));
    EXPECT_EQ(elapsed(), 8'000'000);
    // The last two seconds pass, then the key arrives inside this timeout.
    EXPECT_TRUE(backend_->wait(4'000'000, event));
    EXPECT_EQ(elapsed(), 10'000'000);
    EXPECT_EQ(event.keyCode, 0x1C0D);
}

TEST_F(VirtualClock, AWaitWithoutLimitLetsTheWholeWaitPass) {
    load("wait:2.5 wait:0.5 x");
    // A timeout of -1 means no limit, so one call passes through both waits, 2.5 s and 0.5 s, and
    // returns with the key behind them.
    EXPECT_TRUE(backend_->wait(-1, event));
    EXPECT_EQ(elapsed(), 3'000'000);
}

TEST_F(VirtualClock, TheProgramsOwnDelaysCountTowardsAWait) {
    load("wait:1 x");
    // The delay is taken off the pending wait: 0.3 s of 1 s leaves 0.7. The next timeout takes 0.5
    // of that and fails, and the last 0.2 s pass inside the second one, so the key arrives at
    // exactly 1 s.
    backend_->sleep(300'000);
    EXPECT_EQ(elapsed(), 300'000);
    EXPECT_FALSE(backend_->wait(500'000, event));
    EXPECT_EQ(elapsed(), 800'000);
    EXPECT_TRUE(backend_->wait(500'000, event));
    EXPECT_EQ(elapsed(), 1'000'000);
    backend_->sleep(2'000'000);  // with no wait: pending, a delay simply passes
    EXPECT_EQ(elapsed(), 3'000'000);
}

TEST_F(VirtualClock, AUsedUpScriptEndsTheRunOnlyWhenTheProgramReallyWaits) {
    load("x");
    EXPECT_TRUE(backend_->wait(0, event));
    // With no steps left, a look with timeout 0 just reports that there is nothing, so a program
    // that polls between other work can carry on. A timeout above zero, or none at all, could
    // never be answered by the script and throws instead.
    EXPECT_FALSE(backend_->wait(0, event));
    EXPECT_TRUE(backend_->scriptUsedUp());
    EXPECT_THROW(backend_->wait(1000, event), ScriptExhausted);
    EXPECT_THROW(backend_->wait(-1, event), ScriptExhausted);
}

// The token is 45 characters in 90 bytes, and the message shows the first 40 characters, 80 bytes,
// followed by three dots. The é and blank in front put the token at column 3.
TEST(Script, AnErrorShowsALongTokenCutBetweenWholeCharacters) {
    std::string token;
    for (int i = 0; i < 45; ++i)
        token += "\xC3\xA9";  // é, two bytes each
    std::string shown;
    for (int i = 0; i < 40; ++i)
        shown += "\xC3\xA9";
    EXPECT_EQ(errorOf("\xC3\xA9 " + token), "keys.txt:1:3: unknown key \"" + shown + "...\"");
}

// The script file: what may be read as one, and how much.
class ScriptFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir_ = "/tmp/quillon-script-" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0700);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string errorReading(const std::string& name) {
        try {
            readScriptFile(name);
        } catch (const ScriptError& e) {
            return e.what();
        }
        return "(no error)";
    }
    std::string dir_;
};

TEST_F(ScriptFile, OnlyFilesAndPipesOfAtMostFourMegabytesAreRead) {
    std::string big = dir_ + "/big.txt";
    {
        // The inner block closes the stream, so the whole file is on disk before it is read. It is
        // one byte over the limit.
        std::ofstream out(big, std::ios::binary);
        out << std::string(maxScriptBytes + 1, ' ');
    }
    const std::pair<std::string, std::string> cases[] = {
        {dir_, dir_ + ": is a directory, not a key script"},
        {"/dev/zero", "/dev/zero: a key script must be a file or a pipe"},
        {big, big + ": the key script is larger than 4 MB"},
        {dir_ + "/none.txt", dir_ + "/none.txt: cannot read the key script: No such file"},
    };
    // Only the start of each message is compared, because the text for the missing file goes on
    // after "No such file" with the system's wording.
    for (const auto& [name, says] : cases)
        EXPECT_EQ(errorReading(name).substr(0, says.size()), says);
    // The temporary stream is closed at the end of this statement, before the next one reads the
    // file. The script is two typed characters and Enter, hence three steps.
    std::ofstream(dir_ + "/ok.txt") << "\xEF\xBB\xBF\"ok\" Enter";
    std::string text = readScriptFile(dir_ + "/ok.txt");
    EXPECT_EQ(parseScript("ok.txt", text).size(), 3u);  // the byte-order mark is no key
}

TEST_F(ScriptFile, AnEndlessPipeIsCutOffAtTheLimit) {
    std::string fifo = dir_ + "/endless";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Once the reader closes the pipe, a write raises SIGPIPE, which by default would kill the
    // test program. Ignored, it lets write return -1, and that ends the writer's loop. The setting
    // stays in force for the rest of the process.
    signal(SIGPIPE, SIG_IGN);
    // The writer needs its own thread: opening a pipe for writing blocks until someone opens it
    // for reading, and the reading happens on the test's thread.
    std::thread writer([&] {
        int fd = open(fifo.c_str(), O_WRONLY);
        std::string chunk(65536, 'x');
        while (write(fd, chunk.data(), chunk.size()) > 0) {
        }
        close(fd);
    });
    EXPECT_EQ(errorReading(fifo), fifo + ": the key script is larger than 4 MB");
    // This returns only if the reader has closed its end of the pipe; otherwise the writer would
    // stay blocked on a full pipe and the test would hang.
    writer.join();
}
