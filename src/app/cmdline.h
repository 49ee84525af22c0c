// The command line: options of the back ends and the optional task file.
#pragma once

#include <string>

#include "platform/platform.h"

namespace app {

struct CommandLine {
    platform::StartOptions options;
    std::string taskFile;
    bool showHelp = false;
    bool showVersion = false;
};

// Fills `line`; returns an error text for a bad command line, else an empty text.
std::string parseCommandLine(int argc, char** argv, CommandLine& line);
// Reads the key script named in the options; throws std::runtime_error when it cannot be read
// and platform::ScriptError when it does not parse.
void readScript(platform::StartOptions& options);
const char* usageText();

// Runs the program: start-up, the optional task file, the list loop. Returns the exit status.
int run(const std::string& taskFile);

}  // namespace app
