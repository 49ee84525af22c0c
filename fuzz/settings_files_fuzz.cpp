// Fuzz target for the readers of the colour and printer settings files: any bytes are either
// read whole, with every text terminated within its field, or refused with nothing changed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/settingsfiles.h"

namespace {

bool terminated(const char* text, size_t size) {
    return std::memchr(text, '\0', size) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string image(reinterpret_cast<const char*>(data), size);

    Settings::Colours colours;
    const Settings::Colours before = colours;
    if (files::readColourImage(image, colours) != files::ImageFault::none &&
        std::memcmp(&colours, &before, sizeof colours) != 0)
        __builtin_trap();

    PrinterDef def;
    std::strcpy(def.printerName, "unchanged");
    files::ImageFault fault = files::readPrinterImage(image, def);
    if (fault != files::ImageFault::none && std::strcmp(def.printerName, "unchanged") != 0)
        __builtin_trap();
    if (fault == files::ImageFault::none) {
        if (!terminated(def.boldOn, sizeof def.boldOn) ||
            !terminated(def.portName, sizeof def.portName) ||
            !terminated(def.printerName, sizeof def.printerName))
            __builtin_trap();
        // What was read is written back as a file the reader takes again.
        PrinterDef again;
        if (files::readPrinterImage(files::printerImage(def), again) != files::ImageFault::none)
            __builtin_trap();
    }
    return 0;
}
