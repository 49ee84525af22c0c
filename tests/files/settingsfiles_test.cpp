// The colour and printer settings files byte for byte, what a reader refuses, and where the
// files are looked for and saved.
#include "files/settingsfiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The length is given because the images hold zeros: built from the pointer alone, "DC1.0\0" would
// end after five characters.
std::string bytes(const char* text, size_t n) {
    return std::string(text, n);
}

// The image is a six-byte header and seven attributes. The two changed colours land in the first
// and fourth places; the other five bytes are built-in values.
TEST(ColourFile, HoldsTheHeaderAndSevenAttributesInFileOrder) {
    Settings::Colours colours;  // the built-in colours
    colours.messages = 0x4F;
    colours.dialogFrame = 0x71;
    // DC, 1.0, zero; Messages, Dialog, Edit line, frame, Normal, Main menu, Help.
    EXPECT_EQ(files::colourImage(colours), bytes("DC1.0\0"
                                                 "\x4F\x70\x3F\x71\x17\x70\x1E",
                                                 13));
}

TEST(ColourFile, AnyVersionIsReadAndAWrongFileChangesNothing) {
    Settings::Colours colours;
    EXPECT_EQ(files::readColourImage(bytes("DC9.9\0"
                                           "\x07\x07\x70\x07\x07\x70\x07",
                                           13),
                                     colours),
              files::ImageFault::none);
    EXPECT_EQ(colours.messages, 0x07);
    EXPECT_EQ(colours.editLine, 0x70);
    EXPECT_EQ(colours.mainMenu, 0x70);
    EXPECT_EQ(colours.help, 0x07);

    // The copy is taken after the good read, so a refused image that put back the built-in colours
    // would show as well as one that was half taken over.
    const Settings::Colours before = colours;
    // Each image has one fault, and even a wrong length gives wrongKind here, where the printer
    // reader has truncated for a short file. The last image has 0x97 for Normal: 0x17 with the top
    // bit set.
    for (const std::string& image : {
             bytes("PD1.0\0"
                   "\x40\x70\x3F\x70\x17\x70\x1E",
                   13),  // another kind
             bytes("DC1.0\0"
                   "\x40\x70\x3F\x70\x17\x70",
                   12),  // short
             bytes("DC1.0\0"
                   "\x40\x70\x3F\x70\x17\x70\x1E\x00",
                   14),  // long
             bytes("DC1.0\0"
                   "\x40\x70\x3F\x70\x97\x70\x1E",
                   13),  // a blinking colour
         }) {
        EXPECT_EQ(files::readColourImage(image, colours), files::ImageFault::wrongKind);
        EXPECT_EQ(std::memcmp(&colours, &before, sizeof colours), 0);
    }
}

TEST(PrinterFile, AnEmptyDefinitionIsTwentyBytes) {
    PrinterDef def;
    // A new definition has "lpt1:" as its port, so it is emptied to leave the twelve texts as bare
    // zeros: 6 + 12 + 2 = 20.
    def.portName[0] = '\0';
    EXPECT_EQ(files::printerImage(def), bytes("PD1.0\0"
                                              "\0\0\0\0\0\0\0\0\0\0\0\0"
                                              "\x01\x01",
                                              20));
}

TEST(PrinterFile, HoldsTheTwelveTextsInFileOrder) {
    PrinterDef def;
    std::strcpy(def.boldOn, "\033E");
    std::strcpy(def.boldOff, "\033F");
    std::strcpy(def.initCodes, "\x1b@");
    std::strcpy(def.boldOnText, "27 'E'");
    std::strcpy(def.initText, "1bh 40h");
    std::strcpy(def.printerName, "Laser");
    def.formFeedAtEnd = 0;
    // Separate literals end each escape where it should: joined into one, the zero before "1bh
    // 40h" and its 1 would become a single octal character. The parts add up to 49 bytes.
    const std::string image = bytes(
        "PD1.0\0"
        "\033E\0"
        "\033F\0"
        "\0"
        "\0"
        "\x1b@\0"
        "27 'E'\0"
        "\0"
        "\0"
        "\0"
        "1bh 40h\0"
        "Laser\0"
        "lpt1:\0"
        "\x01\x00",
        6 + 3 + 3 + 1 + 1 + 3 + 7 + 1 + 1 + 1 + 8 + 6 + 6 + 2);
    EXPECT_EQ(files::printerImage(def), image);

    PrinterDef read;
    ASSERT_EQ(files::readPrinterImage(image, read), files::ImageFault::none);
    EXPECT_EQ(files::printerImage(read), image);
    EXPECT_STREQ(read.printerName, "Laser");
    EXPECT_EQ(read.formFeedAtEnd, 0);
}

TEST(PrinterFile, ALongTextIsCutToItsField) {
    PrinterDef read;
    // Thirty and fifty letters are cut to 19 and 39, followed by the ending zero. The reader still
    // passes over the whole stored text; otherwise the leftover letters would be taken for the
    // next field and the port would not be "x".
    const std::string image = bytes("PD1.0\0", 6) + std::string(30, 'A') + '\0' +
                              std::string(9, '\0') + std::string(50, 'n') + '\0' + "x" + '\0' +
                              bytes("\x01\x01", 2);
    ASSERT_EQ(files::readPrinterImage(image, read), files::ImageFault::none);
    EXPECT_EQ(std::string(read.boldOn), std::string(19, 'A'));
    EXPECT_EQ(std::string(read.printerName), std::string(39, 'n'));
    EXPECT_STREQ(read.portName, "x");
}

TEST(PrinterFile, AFaultyFileChangesNothing) {
    const std::string empty = bytes(
        "PD1.0\0"
        "\0\0\0\0\0\0\0\0\0\0\0\0"
        "\x01\x01",
        20);
    struct Case {
        std::string image;
        files::ImageFault fault;
    };
    const Case cases[] = {
        {"DC" + empty.substr(2), files::ImageFault::wrongKind},
        {empty.substr(0, 4), files::ImageFault::truncated},
        {empty.substr(0, 12), files::ImageFault::truncated},  // a text without its zero
        {empty.substr(0, 19), files::ImageFault::truncated},  // one switch missing
        {empty + "x", files::ImageFault::wrongKind},
        {empty.substr(0, 18) + "\x02\x01", files::ImageFault::wrongKind},
    };
    for (const Case& c : cases) {
        // A fresh definition with a known name shows partial reading: the last two cases are
        // faulty only behind the twelve texts, so the empty printer name from the file must be
        // held back until the whole image is accepted.
        PrinterDef def;
        std::strcpy(def.printerName, "Kept");
        EXPECT_EQ(files::readPrinterImage(c.image, def), c.fault) << c.image.size();
        EXPECT_STREQ(def.printerName, "Kept");
        EXPECT_STREQ(def.portName, "lpt1:");
    }
}

// Each test looks for files in directories of its own.
class SettingsPlaces : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("quillon-places-" + std::to_string(getpid()));
        fs::create_directories(root_ / "work");
        fs::create_directories(root_ / "xdg" / "quillon");
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "home");
        previous_ = fs::current_path();
        fs::current_path(root_ / "work");
        setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
        setenv("HOME", (root_ / "home").c_str(), 1);
        // PATH holds one directory, so a settings file installed on the machine can't be found
        // through it.
        setenv("PATH", (root_ / "bin").c_str(), 1);
    }
    void TearDown() override {
        // Leaving comes before removing: the next SetUp asks for the current directory, which
        // fails once that directory is gone.
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    void touch(const fs::path& path) { std::ofstream(path) << "x"; }

    fs::path root_, previous_;
};

// Files appear from the last place searched to the first, so each new one has to win over those
// already there. An empty string means found nowhere.
TEST_F(SettingsPlaces, TheCurrentDirectoryComesFirstThenTheConfigDirectoryThenPath) {
    EXPECT_EQ(files::findSettingsFile("qlncolor.def"), "");
    touch(root_ / "bin" / "qlncolor.def");
    EXPECT_EQ(files::findSettingsFile("qlncolor.def"), (root_ / "bin" / "qlncolor.def").string());
    touch(root_ / "xdg" / "quillon" / "qlncolor.def");
    EXPECT_EQ(files::findSettingsFile("qlncolor.def"),
              (root_ / "xdg" / "quillon" / "qlncolor.def").string());
    touch(root_ / "work" / "qlncolor.def");
    // The path is taken from the current directory, which can be spelled differently from root_
    // when the temporary directory is reached through a symbolic link.
    EXPECT_EQ(files::findSettingsFile("qlncolor.def"),
              (fs::current_path() / "qlncolor.def").string());
}

TEST_F(SettingsPlaces, AFileFoundNowhereIsSavedIntoTheConfigDirectoryMadeForIt) {
    // Without XDG_CONFIG_HOME the config directory is .config under HOME. SetUp makes neither
    // .config nor quillon there, so the call itself must create them.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(files::settingsSavePath("qlnprn.ptd"),
              (root_ / "home" / ".config" / "quillon" / "qlnprn.ptd").string());
    EXPECT_TRUE(fs::is_directory(root_ / "home" / ".config" / "quillon"));
    touch(root_ / "bin" / "qlnprn.ptd");
    // The first call made a directory but no file, so the copy on PATH is the one found, and
    // saving goes back to it.
    EXPECT_EQ(files::settingsSavePath("qlnprn.ptd"), (root_ / "bin" / "qlnprn.ptd").string());
}

TEST_F(SettingsPlaces, SavedColoursAreReadBack) {
    settings = Settings{};
    settings.colours.normal = 0x1F;
    files::saveColours();
    const fs::path saved = root_ / "xdg" / "quillon" / "qlncolor.def";
    EXPECT_EQ(fs::file_size(saved), files::colourFileSize);
    settings.colours.normal = 0x17;
    files::loadColours();
    EXPECT_EQ(settings.colours.normal, 0x1F);
}

}  // namespace
