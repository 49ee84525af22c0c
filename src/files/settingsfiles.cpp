// The colour settings file (13 bytes: "DC1.0", a zero, seven attributes) and the printer
// definition file ("PD1.0", a zero, twelve zero-terminated texts, two switches).
#include "files/settingsfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dialog/message.h"
#include "files/fileio.h"
#include "files/filename.h"
#include "screen/output.h"

namespace files {

namespace {

constexpr const char* versionText = "1.0";
constexpr size_t headerSize = 6;
// Neither file comes near this; anything longer is not one of them.
constexpr size_t longestSettingsFile = 4096;
constexpr const char* incompatible = "Incompatible file type, or version.\xa0";
constexpr const char* internalDefaults = "Internal defaults will be used. ";

std::string header(const char* kind) {
    std::string text = kind;
    text += versionText;
    text += '\0';
    return text;
}

// The whole file, or false when it cannot be read or is far too long for a settings file.
bool readWhole(const std::string& path, std::string& out, bool& tooLong) {
    tooLong = false;
    // O_NONBLOCK: a pipe of that name must not hold the start-up until something writes.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buffer[1024];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buffer, size_t(n));
        if (out.size() > longestSettingsFile) {
            tooLong = true;
            break;
        }
    }
    close(fd);
    return true;
}

// Writes a file whole or not at all: a new file beside the old one, synced, then renamed over it.
bool writeWhole(const std::string& path, const std::string& bytes) {
    return saveAtomically(path, [&](Output& out) {
        out.put(bytes.data(), bytes.size());
        return true;
    });
}

// A settings file's path for opening: where it was found, else its plain name.
std::string openPath(const char* name) {
    std::string found = findSettingsFile(name);
    return found.empty() ? std::string(name) : found;
}

// Reads one zero-terminated text of the image into a field, cut to the field.
bool takeText(const std::string& image, size_t& pos, char* field, size_t fieldSize) {
    size_t end = image.find('\0', pos);
    if (end == std::string::npos) return false;
    size_t length = std::min(end - pos, fieldSize - 1);
    std::memset(field, 0, fieldSize);
    std::memcpy(field, image.data() + pos, length);
    pos = end + 1;
    return true;
}

struct TextField {
    char* text;
    size_t size;
};

// The twelve texts in file order.
void printerTexts(PrinterDef& def, TextField (&fields)[12]) {
    TextField order[12] = {
        {def.boldOn, sizeof def.boldOn},
        {def.boldOff, sizeof def.boldOff},
        {def.underlineOn, sizeof def.underlineOn},
        {def.underlineOff, sizeof def.underlineOff},
        {def.initCodes, sizeof def.initCodes},
        {def.boldOnText, sizeof def.boldOnText},
        {def.boldOffText, sizeof def.boldOffText},
        {def.underlineOnText, sizeof def.underlineOnText},
        {def.underlineOffText, sizeof def.underlineOffText},
        {def.initText, sizeof def.initText},
        {def.printerName, sizeof def.printerName},
        {def.portName, sizeof def.portName},
    };
    std::copy(std::begin(order), std::end(order), std::begin(fields));
}

std::string withError(const char* message, int error) {
    std::string text = message;
    text += '\r';
    text += std::strerror(error);
    return text;
}

}  // namespace

std::string findSettingsFile(const char* name) {
    return findAlongPath(name, SearchFor::settings);
}

std::string settingsSavePath(const char* name) {
    std::string found = findSettingsFile(name);
    if (!found.empty()) return found;
    std::string dir = configDirectory();
    return dir.empty() ? std::string() : dir + "/" + name;
}

std::string colourImage(const Settings::Colours& c) {
    std::string image = header("DC");
    for (uint8_t attr :
         {c.messages, c.dialog, c.editLine, c.dialogFrame, c.normal, c.mainMenu, c.help})
        image += char(attr);
    return image;
}

ImageFault readColourImage(const std::string& image, Settings::Colours& colours) {
    if (image.size() != colourFileSize || image.compare(0, 2, "DC") != 0)
        return ImageFault::wrongKind;
    const uint8_t* attrs = reinterpret_cast<const uint8_t*>(image.data()) + headerSize;
    // The colours dialog never makes a blinking attribute.
    for (size_t i = 0; i < colourFileSize - headerSize; ++i) {
        if (attrs[i] & 0x80) return ImageFault::wrongKind;
    }
    colours.messages = attrs[0];
    colours.dialog = attrs[1];
    colours.editLine = attrs[2];
    colours.dialogFrame = attrs[3];
    colours.normal = attrs[4];
    colours.mainMenu = attrs[5];
    colours.help = attrs[6];
    return ImageFault::none;
}

std::string printerImage(const PrinterDef& def) {
    std::string image = header("PD");
    PrinterDef copy = def;
    TextField fields[12];
    printerTexts(copy, fields);
    for (const TextField& field : fields) {
        image.append(field.text, strnlen(field.text, field.size - 1));
        image += '\0';
    }
    image += char(def.crEachLine);
    image += char(def.formFeedAtEnd);
    return image;
}

ImageFault readPrinterImage(const std::string& image, PrinterDef& def) {
    if (image.size() < 2 || image.compare(0, 2, "PD") != 0) return ImageFault::wrongKind;
    if (image.size() < headerSize) return ImageFault::truncated;
    PrinterDef read = def;
    TextField fields[12];
    printerTexts(read, fields);
    size_t pos = headerSize;
    for (const TextField& field : fields) {
        if (!takeText(image, pos, field.text, field.size)) return ImageFault::truncated;
    }
    if (image.size() < pos + 2) return ImageFault::truncated;
    const uint8_t cr = uint8_t(image[pos]), ff = uint8_t(image[pos + 1]);
    if (image.size() != pos + 2 || cr > 1 || ff > 1) return ImageFault::wrongKind;
    read.crEachLine = cr;
    read.formFeedAtEnd = ff;
    def = read;
    return ImageFault::none;
}

void loadColours() {
    std::string image;
    bool tooLong = false;
    if (!readWhole(openPath(colourFileName), image, tooLong)) return;
    if (tooLong || readColourImage(image, settings.colours) != ImageFault::none)
        dialog::msgBox(incompatible);
}

void saveColours() {
    std::string path = settingsSavePath(colourFileName);
    if (!path.empty()) writeWhole(path, colourImage(settings.colours));
}

namespace {

// Reads a printer file into the printer definition; false when it is left as it was.
bool readPrinterFile(const std::string& path) {
    std::string image;
    bool tooLong = false;
    if (!readWhole(path, image, tooLong)) {
        dialog::msgBox(internalDefaults);
        return false;
    }
    ImageFault fault = tooLong ? ImageFault::wrongKind : readPrinterImage(image, printerDef);
    if (fault == ImageFault::wrongKind) dialog::msgBox(incompatible);
    if (fault == ImageFault::truncated) dialog::msgBox(internalDefaults);
    return fault == ImageFault::none;
}

}  // namespace

bool loadDefaultPrinter() {
    return readPrinterFile(openPath(printerFileName));
}

Command loadPrinterFile(const char* directory, const char* name, Command mode) {
    if (directory != nullptr && directory[0] != '\0' && chdir(directory) != 0) {
        // The file is then looked for in the directory that stays current.
    }
    if (!readPrinterFile(name)) return 0;
    core::notePrinterDefined();
    return withEnd(mode);
}

Command savePrinterFile(const std::string& path, Command mode) {
    if (access(path.c_str(), F_OK) == 0 &&
        dialog::askYesNo("This file already exists.  Write over it?\xa0") != ANSWER_YES)
        return CMD_DONE;
    if (!writeWhole(path, printerImage(printerDef))) {
        reportFileError(withError("Can't save", errno).c_str());
        return 0;
    }
    screen::showStatus("Printer defaults saved.");
    return withEnd(mode);
}

}  // namespace files
