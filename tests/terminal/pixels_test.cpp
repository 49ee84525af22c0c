// The diagram in a terminal of text cells, read back from libvterm: the list's cells come back as
// text, the bars as block symbols in the bars' colours, and a later frame writes only what changed.
#include "platform/terminal/pixels.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "diagram/diagram.h"
#include "dialog/message.h"
#include "platform/machine.h"
#include "platform/terminal/images.h"
#include "platform/terminal/terminal.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "support/screen_harness.h"
#include "terminal/least_cost.h"
#include "terminal/terminal_rig.h"
#include "view/listview.h"
#include "view/redraw.h"
#include "vocabulary/dates.h"

namespace {

using platform::ColourMode;

constexpr int blue = 1, red = 4, yellow = 14;
constexpr int firstListRow = 3, diagramCol = 50;

const std::set<char32_t> blockSymbols = {U' ',      U'\u2580', U'\u2584',
                                         U'\u258C', U'\u2590', U'\u2588'};

Date planDay(int offset) {
    Date date{6, 1, 126};
    dates::addDays(date, offset);
    return date;
}

// Takes the frames the program presents, with the scrolls that came since the last one.
class FrameRecorder : public platform::Backend {
  public:
    explicit FrameRecorder(platform::Frame& last) : last_(last) {}
    void present(const platform::Frame& frame) override { last_ = frame; }
    bool wait(int64_t, platform::InputEvent&) override { throw platform::ScriptExhausted(); }
    int64_t nowMicros() override { return 0; }
    void sleep(int64_t) override {}
    void bell() override {}
    bool shutdown(int) override { return true; }

  private:
    platform::Frame& last_;
};

class DiagramInTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = Settings{};
        startHeadless("");
        app::installHooks();
        app::startUp();
        dates::setToday(planDay(0));
        // A thick yellow bar, a red critical sub-task, and a task with no dates.
        struct Row {
            int level;
            const char* text;
            int start, due;
            float allow;
            int crit;
        };
        const Row rows[] = {{1, "Build the shed", 0, 40, 30, 0},
                            {2, "Lay the floor", 5, 20, 4, 1},
                            {1, "No dates here", -1, -1, 0, 0}};
        Task* masters[4] = {};
        for (const Row& row : rows) {
            if (taskList.count < int(&row - rows) + 1) {
                ASSERT_TRUE(core::appendTask());
                core::initTask(taskList.tail);
            }
            Task* task = taskList.tail;
            task->level = uint8_t(row.level);
            task->master = row.level > 1 ? masters[row.level - 1] : nullptr;
            if (task->master) task->master->setHasSubtasks(true);
            masters[row.level] = task;
            core::setDescription(task, row.text);
            task->start = row.start < 0 ? Date{} : planDay(row.start);
            task->due = row.due < 0 ? Date{} : planDay(row.due);
            task->allow = row.allow;
            task->setCritPath(row.crit);
        }
        taskList.current = 1;
        painter_.setTerminalSize(80, 30);
        ASSERT_EQ(diagram::enterDiagram(), CMD_DONE);
        view::presentRedraws();
        ASSERT_EQ(platform::currentFrame().rows, 30);
        platform::installBackend(std::make_unique<FrameRecorder>(presented_));
    }

    // Paints the program's frame as the terminal back end does and feeds it to the terminal.
    std::string present() {
        platform::presentFrame();
        const platform::Frame& frame = pixels_.frameFor(presented_);
        shown_.assign(frame.cells, frame.cells + size_t(frame.columns) * frame.rows);
        std::string out;
        painter_.paint(frame, true, out);
        vt_.feed(out);
        return out;
    }

    // The terminal answers the back end's questions with `answer`, then is shown the frame the
    // program presented last: what it was sent for it.
    std::string answerThenShow(rig::Rig& terminal, const char* answer) {
        terminal.type(answer);
        platform::InputEvent event;
        terminal.backend->wait(20'000, event);
        terminal.backend->present(presented_);
        return terminal.pump();
    }

    int fg(int row, int col) const { return rig::pcColourOf(vt_.cell(row, col).fg, mode_); }
    int bg(int row, int col) const { return rig::pcColourOf(vt_.cell(row, col).bg, mode_); }

    ColourMode mode_ = ColourMode::trueColour;
    platform::Frame presented_;
    platform::PixelCells pixels_;
    platform::Painter painter_{mode_};
    rig::VirtualTerminal vt_{30, 80};
    std::vector<uint16_t> shown_;
};

TEST_F(DiagramInTerminal, ListCellsComeBackAsTextAndBarsAsBlocks) {
    present();
    // The list beside the diagram is text, in its colours.
    EXPECT_EQ(vt_.text(firstListRow).substr(22, 14), "Build the shed");
    EXPECT_EQ(vt_.text(firstListRow + 1).substr(24, 13), "Lay the floor");
    EXPECT_EQ(fg(firstListRow, 22), 7);
    EXPECT_EQ(bg(firstListRow, 22), blue);
    EXPECT_EQ(vt_.text(0).substr(1, 4), "File");

    // Every cell of the diagram column is a block symbol; the thick bar's middle is yellow on
    // blue or all yellow, the critical task's bar shows red.
    std::set<int> colours;
    for (int row = firstListRow; row < firstListRow + 3; ++row) {
        for (int col = diagramCol; col < 80; ++col) {
            EXPECT_EQ(blockSymbols.count(vt_.character(row, col)), 1u)
                << "row " << row << " col " << col << " U+" << std::hex
                << uint32_t(vt_.character(row, col));
            if (vt_.character(row, col) != U' ') colours.insert(fg(row, col));
            colours.insert(bg(row, col));
        }
    }
    EXPECT_EQ(colours, (std::set<int>{blue, red, yellow}));
    const int middle = diagramCol + 10;
    EXPECT_TRUE(fg(firstListRow, middle) == yellow || bg(firstListRow, middle) == yellow);
    // A task without dates leaves its strip blank.
    for (int col = diagramCol; col < 80; ++col) {
        EXPECT_EQ(vt_.character(firstListRow + 2, col), U' ');
        EXPECT_EQ(bg(firstListRow + 2, col), blue);
    }
    EXPECT_GT(pixels_.symbolCells(), 0);
}

TEST_F(DiagramInTerminal, ASecondFrameAfterOneEditWritesOnlyTheChangedCells) {
    present();
    const std::vector<uint16_t> before = shown_;
    EXPECT_EQ(present(), "");  // nothing changed, nothing written

    // The sub-task's due date moves: its row of the diagram is drawn again.
    Task* sub = taskList.head->next;
    sub->due = planDay(30);
    diagram::drawRowBar(sub, firstListRow + 1, 1);
    const std::string bytes = present();
    size_t changedCells = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changedCells += before[i] != shown_[i];
    ASSERT_GT(changedCells, 0u);
    // Only its row and the master's, which its joint reaches, change.
    for (int row = 0; row < 30; ++row) {
        if (row == firstListRow || row == firstListRow + 1) continue;
        for (int col = 0; col < 80; ++col)
            EXPECT_EQ(before[size_t(row) * 80 + col], shown_[size_t(row) * 80 + col])
                << "row " << row << " col " << col;
    }
    const size_t least = rig::leastCost(before, shown_, mode_);
    EXPECT_LE(bytes.size() * 2, least * 3) << bytes.size() << " bytes, least " << least;
    // The terminal shows the new frame: the longer bar reaches further right.
    EXPECT_EQ(vt_.text(firstListRow + 1).substr(24, 13), "Lay the floor");
}

TEST_F(DiagramInTerminal, AScrollOfTheListMovesTheTerminalsLines) {
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(core::appendTask());
        core::initTask(taskList.tail);
        taskList.tail->start = planDay(i);
        taskList.tail->due = planDay(i + 3);
        core::setDescription(taskList.tail, ("Step " + std::to_string(i)).c_str());
    }
    view::redrawFrom(1);
    present();
    const int bottom = screen::lastRow - 1;
    taskList.current = listView.rowTask[bottom];
    view::viewState.cursorRow = int16_t(bottom);
    view::navigate(CMD_DOWN);
    const std::vector<uint16_t> before = shown_;
    const std::string bytes = present();
    // The lines are moved up by the terminal, not written again.
    EXPECT_NE(bytes.find("\x1b[M"), std::string::npos);
    std::vector<uint16_t> rewritten(before.size());
    for (size_t i = 0; i < before.size(); ++i)
        rewritten[i] = uint16_t(~shown_[i]);
    const size_t everyCell = rig::leastCost(rewritten, shown_, mode_);
    EXPECT_LT(bytes.size() * 3, everyCell) << bytes.size() << " bytes";
    // And the terminal shows the frame: text where text is, the bars' blocks beside it.
    const platform::Frame& frame = pixels_.frameFor(platform::currentFrame());
    for (int row = 0; row < 30; ++row) {
        for (int col = 0; col < 80; ++col) {
            const uint8_t ch = frame.cells[row * 80 + col] & 0xFF;
            const char32_t want = ch == 0 || ch == 0xFF ? U' ' : platform::cp437Unicode[ch];
            ASSERT_EQ(uint32_t(vt_.character(row, col)), uint32_t(want))
                << "row " << row << " col " << col;
        }
    }
}

TEST_F(DiagramInTerminal, TheBlinkingCursorBarStaysTextAndPlacesTheTerminalsCursor) {
    screen::setCursor(firstListRow, 25);
    present();
    EXPECT_EQ(vt_.text(firstListRow).substr(22, 14), "Build the shed");
    EXPECT_TRUE(vt_.cursorVisible);
    EXPECT_EQ(vt_.cursor().row, firstListRow);
    EXPECT_EQ(vt_.cursor().col, 25);
}

// The base64 payload of every picture sequence in the bytes, joined.
std::string pictureBytes(const std::string& out) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
        const size_t semi = out.find(';', at), end = out.find("\x1b\\", at);
        if (semi != std::string::npos && semi < end) text += out.substr(semi + 1, end - semi - 1);
    }
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t v = digits.find(c);
        if (v == std::string::npos) continue;
        bits = bits << 6 | uint32_t(v);
        if ((count += 6) >= 8) {
            count -= 8;
            bytes += char((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

uint32_t bigEndian(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
}

struct ProtocolCase {
    const char *term, *kittyWindow, *tmux, *termProgram, *xtermVersion;
    platform::ImageProtocol want;
};

TEST(ImageProtocol, TheEnvironmentNamesKittyAndTmuxPassesNoPictures) {
    using platform::ImageProtocol;
    const ProtocolCase cases[] = {
        {"xterm-kitty", nullptr, nullptr, nullptr, nullptr, ImageProtocol::kitty},
        {"xterm-256color", "3", nullptr, nullptr, nullptr, ImageProtocol::kitty},
        {"xterm-kitty", "3", "/tmp/tmux-0/default,41,0", nullptr, nullptr, ImageProtocol::none},
        {"tmux-256color", "3", nullptr, nullptr, nullptr, ImageProtocol::none},
        {"screen", nullptr, nullptr, nullptr, nullptr, ImageProtocol::none},
        {"xterm-256color", nullptr, nullptr, nullptr, nullptr, ImageProtocol::none},
        {"xterm-256color", "", "", "", "", ImageProtocol::none},
        {"foot", nullptr, nullptr, nullptr, nullptr, ImageProtocol::sixel},
        {"xterm-256color", nullptr, nullptr, "WezTerm", nullptr, ImageProtocol::sixel},
        {"xterm", nullptr, nullptr, nullptr, "XTerm(379)", ImageProtocol::sixel},
        {"tmux-256color", nullptr, nullptr, nullptr, "XTerm(379)", ImageProtocol::none},
        {nullptr, nullptr, nullptr, nullptr, nullptr, ImageProtocol::none},
    };
    for (const ProtocolCase& c : cases) {
        EXPECT_EQ(platform::imageProtocolFor(c.term, c.kittyWindow, c.tmux, c.termProgram,
                                             c.xtermVersion),
                  c.want)
            << (c.term ? c.term : "(no TERM)") << " " << (c.kittyWindow ? c.kittyWindow : "-")
            << " " << (c.tmux ? c.tmux : "-");
    }
}

TEST_F(DiagramInTerminal, KittyGetsTheDiagramAsOnePictureOnceItHasAnswered) {
    platform::TerminalConfig config = rig::Rig::configFor(mode_, 30, 80, false);
    config.images = platform::ImageProtocol::kitty;
    platform::presentFrame();

    // Named by the environment, but no answer to the kitty question: block symbols only.
    rig::Rig silent(config);
    silent.backend->present(presented_);
    EXPECT_EQ(silent.pump().find("\x1b_G"), std::string::npos);

    rig::Rig kitty(config);
    const std::string first = answerThenShow(kitty, "\x1b[?0u\x1b[?62;22c");
    pixels_.frameFor(presented_);
    const platform::CellArea area = pixels_.symbolArea();
    ASSERT_FALSE(area.empty());
    EXPECT_EQ(area.left, diagramCol);
    EXPECT_EQ(area.right, 79);
    const std::string placed = "a=T,f=100,q=2,C=1,i=31,c=" + std::to_string(80 - diagramCol) +
                               ",r=" + std::to_string(area.bottom - area.top + 1) + ",";
    EXPECT_NE(first.find(placed), std::string::npos);
    const std::string png = pictureBytes(first);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(bigEndian(png, 16), uint32_t(80 - diagramCol) * 8);
    EXPECT_EQ(bigEndian(png, 20), uint32_t(area.bottom - area.top + 1) * 16);
    // The list beside it is still text, written before the picture. (libvterm does not know the
    // picture's sequences and shows them as text, so its screen is not read here.)
    EXPECT_LT(first.find("Build the shed"), first.find("\x1b_G"));

    // The same pixels again: nothing is sent.
    kitty.backend->present(presented_);
    EXPECT_EQ(kitty.pump().find("\x1b_G"), std::string::npos);

    // A bar moves: the old picture goes, the new one comes.
    taskList.tail->start = planDay(2);
    taskList.tail->due = planDay(9);
    diagram::redrawDiagram();
    platform::presentFrame();
    kitty.backend->present(presented_);
    const std::string again = kitty.pump();
    EXPECT_NE(again.find("a=d,d=i,i=31"), std::string::npos);
    EXPECT_NE(again.find("a=T,f=100"), std::string::npos);

    // Back in text mode the picture is taken away.
    diagram::leaveDiagram();
    view::presentRedraws();
    platform::presentFrame();
    kitty.backend->present(presented_);
    const std::string text = kitty.pump();
    EXPECT_NE(text.find("a=d,d=i,i=31"), std::string::npos);
    EXPECT_EQ(text.find("a=T"), std::string::npos);
}

// Sixels only where the device attributes say so; the picture is drawn into the diagram's cells
// after the text, and taking it away writes every cell again.
TEST_F(DiagramInTerminal, SixelsGoWhereTheTerminalSaysItDrawsThem) {
    platform::TerminalConfig config = rig::Rig::configFor(mode_, 30, 80, false);
    config.images = platform::ImageProtocol::sixel;
    platform::presentFrame();

    rig::Rig plain(config);  // libvterm's attributes have no 4
    plain.backend->present(presented_);
    EXPECT_EQ(plain.pump().find("\x1bP"), std::string::npos);

    rig::Rig vt340(config);
    const std::string first = answerThenShow(vt340, "\x1b[?63;1;2;4;6;9;15;22c");
    const size_t start = first.find("\x1bP");
    ASSERT_NE(start, std::string::npos);
    EXPECT_NE(first.find('q', start), std::string::npos);
    EXPECT_LT(first.find("Build the shed"), start);
    pixels_.frameFor(presented_);
    const platform::CellArea area = pixels_.symbolArea();
    const std::string placed =
        "\x1b[" + std::to_string(area.top + 1) + ";" + std::to_string(area.left + 1) + "H\x1bP";
    EXPECT_EQ(first.find(placed), start - placed.size() + 2);

    vt340.backend->present(presented_);
    EXPECT_EQ(vt340.pump().find("\x1bP"), std::string::npos);

    diagram::leaveDiagram();
    view::presentRedraws();
    platform::presentFrame();
    vt340.backend->present(presented_);
    const std::string text = vt340.pump();
    EXPECT_EQ(text.find("\x1bP"), std::string::npos);
    EXPECT_NE(text.find("\x1b[2J"), std::string::npos);  // written again from a cleared screen
}

// A sixel picture covers its area whole in any cell height, though sixels come in bands of six
// lines (19-line cells left a strip of the cells under it showing), and leaves the terminal's
// saved cursor alone: foot gives that back to the shell when the alternate screen ends.
TEST(SixelPicture, CoversWholeRowsAndSavesNoCursor) {
    std::vector<uint8_t> pixels(640 * 480, 14);
    platform::Frame frame;
    frame.graphics = true;
    frame.pixels = pixels.data();
    frame.widthPx = 640;
    frame.heightPx = 480;
    frame.columns = 80;
    frame.rows = 30;
    struct Case {
        int cellHeight, top, bottom;
        bool cut;  // the area reaches the last row: nothing may go below it
    } cases[] = {{19, 4, 24, false}, {16, 3, 28, false}, {17, 2, 9, false}, {19, 4, 29, true}};
    for (const Case& c : cases) {
        platform::ImageArea images;
        images.setProtocol(platform::ImageProtocol::sixel);
        images.setCellSize(10, c.cellHeight);
        std::string out;
        images.paint(frame, platform::CellArea{c.top, 50, c.bottom, 79}, out);
        const size_t raster = out.find('"');
        ASSERT_NE(raster, std::string::npos) << c.cellHeight;
        int pan = 0, pad = 0, width = 0, height = 0;
        ASSERT_EQ(std::sscanf(out.c_str() + raster, "\"%d;%d;%d;%d", &pan, &pad, &width, &height),
                  4);
        const int covered = (c.bottom - c.top + 1) * c.cellHeight;
        EXPECT_EQ(width, 300);
        if (c.cut) {
            EXPECT_LE(height, covered) << c.cellHeight;
        } else {
            EXPECT_GE(height, covered) << c.cellHeight << " " << c.top << "-" << c.bottom;
            EXPECT_LT(height, covered + 6) << c.cellHeight;
        }
        EXPECT_EQ(out.find("\x1b"
                           "7"),
                  std::string::npos);
        EXPECT_EQ(out.find("\x1b"
                           "8"),
                  std::string::npos);
    }
}

}  // namespace
