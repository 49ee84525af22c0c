// Each module resets its own state; this only calls them all.
#include "support/module_reset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/menus.h"
#include "core/outline.h"
#include "core/printdef.h"
#include "core/settings.h"
#include "core/task.h"
#include "dates/calendar.h"
#include "diagram/diagram.h"
#include "dialog/dialog.h"
#include "dialog/editfld.h"
#include "dialog/menu.h"
#include "dialog/message.h"
#include "files/fileio.h"
#include "files/filename.h"
#include "files/taskcommands.h"
#include "filter/archive.h"
#include "filter/criteria.h"
#include "filter/filtered.h"
#include "help/viewer.h"
#include "options/options.h"
#include "platform/platform.h"
#include "print/print.h"
#include "print/printdialog.h"
#include "screen/gfxtext.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "sort/sort.h"
#include "view/detail.h"
#include "view/hooks.h"
#include "view/layout.h"
#include "view/listview.h"
#include "view/outlinecmds.h"
#include "view/rearrange.h"
#include "view/timecheck.h"
#include "vocabulary/contexts.h"

namespace {

// The ways up that start-up installs; a test that runs a module alone finds none.
void removeHooks() {
    core::setMessageHook(nullptr);
    screen::setMessageBoxHook(nullptr);
    dialog::setDateEntry(nullptr);
    dialog::setKeyMap(nullptr);
    dialog::setDispatchHook(nullptr);
    // Assigning a fresh struct replaces the whole set of hooks at once, so no member set by an
    // earlier test survives, even one added to the struct later.
    view::setMenuHooks(view::MenuHooks{});
    view::setListHooks(view::ListHooks{});
    help::setHelpViewer(nullptr);
    help::setFileOpener(nullptr);
    filter::setFilteredItemsHook(nullptr);
    diagram::setMenuHooks(diagram::DiagramMenuHooks{});
    files::setTaskFileHooks(files::TaskFileHooks{});
}

// The settings, run state and copy options are plain globals, so each is overwritten with a newly
// initialised object; the task list and the printer definition go through their module's own
// functions.
void resetTasks() {
    core::releaseAll();
    filter::resetFiltered();
    settings = Settings{};
    runState = RunState{};
    core::copyOptions = core::CopyOptions{};
    core::resetPrinterDef();
}

void resetScreen() {
    screen::resetOutput();
    screen::resetModes();
    screen::resetInput();
    screen::resetGraphicsText();
    dialog::resetOpenMenus();
    dialog::resetMessages();
    dialog::resetEditLine();
    menus::resetMenus();
    help::resetHelp();
}

void resetCommands() {
    platform::resetPrinters();
    files::resetFileNames();
    files::resetTaskFile();
    // fileOps() gives access to the table in use, so this assignment takes out any substitute
    // operations a test put there and brings back the system's.
    files::fileOps() = files::systemFileOps();
    files::setBufferSize(0);
    print::resetPrinting();
    print::resetPrintDialogs();
    diagram::resetDiagram();
    filter::resetCriteria();
    filter::resetArchive();
    sort::resetSortPriority();
    dates::resetCalendar();
    options::resetColours();
    app::resetStartUp();
    view::resetListView();
    view::resetDetail();
    view::resetOutlineCommands();
    view::resetRearrange();
    view::resetTimeCheck();
    view::initColumnLayout();
}

// The working directory and the variables tests set, as the process started with them.
class StartingPoint : public ::testing::EmptyTestEventListener {
  public:
    // The snapshot is taken on construction, so the object has to exist before any test changes
    // the directory or a variable.
    StartingPoint() : directory_(std::filesystem::current_path()) {
        for (const char* name :
             {"XDG_CONFIG_HOME", "HOME", "PATH", "TZ", "TERM", "COLORTERM", "TERMINFO"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty string: HOME=""
            // comes back as "", while a missing TERM is removed again. The value is copied because
            // a later setenv may invalidate the pointer from getenv.
            variables_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }

    // GoogleTest calls this before it constructs the fixture, so a test's SetUp builds on the
    // restored state. The environment goes back before the modules, so a reset that reads it sees
    // the starting values.
    void OnTestStart(const ::testing::TestInfo&) override {
        // With an error code the call does not throw; if the directory can't be entered, the test
        // runs from the current one.
        std::error_code ignored;
        std::filesystem::current_path(directory_, ignored);
        for (const auto& [name, value] : variables_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        // The C library keeps the time zone it last worked out from TZ, and localtime_r need not
        // look again after setenv.
        tzset();
        resetModuleState();
    }

  private:
    std::filesystem::path directory_;
    std::vector<std::pair<std::string, std::optional<std::string>>> variables_;
};

}  // namespace

// Hooks go first, so nothing the later resets call can reach a callback of the previous test.
void resetModuleState() {
    removeHooks();
    resetTasks();
    resetScreen();
    resetCommands();
}

// The listener list takes ownership and deletes the object. Call it once, before RUN_ALL_TESTS; a
// second call would add another listener with its own snapshot.
void resetBeforeEachTest() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StartingPoint);
}
