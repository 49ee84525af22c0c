// The program's entry point: reads the command line, starts the stand-in PC with the chosen back
// end, and runs the list loop until the program ends.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/batch.h"
#include "app/cmdline.h"
#include "files/taskcommands.h"
#include "platform/platform.h"
#include "screen/input.h"

namespace {

// The recovery file is written once the program has waited this long after the last input.
constexpr uint32_t recoveryDelayTicks = uint32_t(4 * platform::ticksPerSecond);

}  // namespace

int main(int argc, char** argv) {
    if (app::isBatch(argc, argv)) return app::runBatch(argc, argv);
    app::CommandLine line;
    std::string problem = app::parseCommandLine(argc, argv, line);
    if (!problem.empty()) {
        std::fprintf(stderr, "quillon: %s\n%s", platform::printable(problem).c_str(),
                     app::usageText());
        return 2;
    }
    if (line.showHelp) {
        std::fputs(app::usageText(), stdout);
        return 0;
    }
    if (line.showVersion) {
        std::puts("quillon 1.0");
        return 0;
    }
    try {
        if (line.options.headless) app::readScript(line.options);
        platform::start(line.options);
    } catch (const std::exception& e) {
        // Nothing of the screen has been touched yet: a plain message and status 2.
        std::fprintf(stderr, "quillon: %s\n", platform::printable(e.what()).c_str());
        return 2;
    }
    // Ended from outside, the program keeps unsaved changes in a recovery file; a crash or a
    // kill loses no more than what was typed in the last seconds before the program last waited.
    app::setForcedEndHook(files::keepUnsavedList);
    screen::setIdleTask(files::keepRecoveryUpToDate, recoveryDelayTicks);
    return app::run(line.taskFile);
}
