// The colour settings file and the printer definition file: their byte images, where they are
// looked for and saved, and their reading and writing with the messages the user sees.
#pragma once

#include <cstdint>
#include <string>

#include "core/printdef.h"
#include "core/settings.h"
#include "vocabulary/commands.h"

namespace files {

constexpr const char* colourFileName = "qlncolor.def";
constexpr const char* printerFileName = "qlnprn.ptd";
constexpr size_t colourFileSize = 13;

// Where a settings file is: the current directory, the user's configuration directory
// ($XDG_CONFIG_HOME/quillon, else ~/.config/quillon), beside the executable, then along PATH.
// Empty when it is nowhere.
std::string findSettingsFile(const char* name);
// Where a settings file is saved: where it was found, else in the configuration directory,
// which is created when missing. Empty when there is no such directory and none can be made.
std::string settingsSavePath(const char* name);

// The byte images. A read gives what was wrong, and changes its output only when the image is
// whole and every value in range.
enum class ImageFault { none, wrongKind, truncated };
std::string colourImage(const Settings::Colours& colours);
ImageFault readColourImage(const std::string& image, Settings::Colours& colours);
std::string printerImage(const PrinterDef& def);
ImageFault readPrinterImage(const std::string& image, PrinterDef& def);

// Reads the colour file, if there is one, into the colour table.
void loadColours();
// Writes the colour table into the colour file; a file that cannot be written is let be.
void saveColours();
// Reads the default printer file; false when it cannot be read (reported).
bool loadDefaultPrinter();
// Changes to `directory` (when not null or empty; a failure is ignored), then reads the named
// printer file. 0 on failure, else mode | CMD_END_FLAG.
Command loadPrinterFile(const char* directory, const char* name, Command mode);
// Writes the printer definition to `path`: 27 when the user declines to replace a file, 0 on
// failure, else mode | CMD_END_FLAG.
Command savePrinterFile(const std::string& path, Command mode);

}  // namespace files
