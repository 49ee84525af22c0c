// The screenshot of a headless run: a PNG of the text cells drawn with the PC fonts in the 16
// PC colours, or of the graphics framebuffer.
#include <csetjmp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fonts/fonts.h"
#include "platform/headless/headless.h"
#include "platform/pngapi.h"

namespace platform {

namespace {

// clang-format off
// The 16 PC colours as red, green, blue.
const uint8_t pcColours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// clang-format on

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> colours;  // one PC colour per pixel
};

Image drawCells(const Frame& frame) {
    // 8x16 glyphs for 25 rows; the taller text modes use the 8x8 font, as the adapter does.
    int points = frame.rows > 25 ? 8 : 16;
    const uint8_t* font = points == 16 ? font8x16 : font8x8;
    Image img;
    img.width = frame.columns * 8;
    img.height = frame.rows * points;
    img.colours.assign(static_cast<size_t>(img.width) * img.height, 0);
    for (int r = 0; r < frame.rows; ++r) {
        for (int c = 0; c < frame.columns; ++c) {
            uint16_t cell = frame.cells[r * frame.columns + c];
            uint8_t ch = cell & 0xFF, attr = cell >> 8;
            uint8_t fg = attr & 15, bg = (attr >> 4) & 7;
            bool underline = false;
            if (frame.monochrome) {
                MonoLook look = monoLook(attr);
                fg = look.fg;
                bg = look.bg;
                underline = look.underline;
            }
            for (int y = 0; y < points; ++y) {
                // The underline takes the glyph's second row from the bottom.
                uint8_t bits = underline && y == points - 2 ? 0xFF : font[ch * points + y];
                uint8_t* row =
                    &img.colours[(static_cast<size_t>(r) * points + y) * img.width + c * 8];
                for (int x = 0; x < 8; ++x)
                    row[x] = bits & (0x80 >> x) ? fg : bg;
            }
        }
    }
    return img;
}

Image drawPixels(const Frame& frame) {
    Image img;
    img.width = frame.widthPx;
    img.height = frame.heightPx;
    img.colours.resize(static_cast<size_t>(img.width) * img.height);
    for (size_t i = 0; i < img.colours.size(); ++i)
        img.colours[i] = frame.palette[frame.pixels[i] & 15];
    return img;
}

// libpng's output, gathered in memory; the file is written whole afterwards.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    std::string error;
    auto* out = static_cast<std::string*>(pngApi(error)->getIoPtr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp) {}

// The image as RGB rows, one row after the other.
std::vector<uint8_t> rgbOf(const Image& img) {
    std::vector<uint8_t> rgb(img.colours.size() * 3);
    for (size_t i = 0; i < img.colours.size(); ++i) {
        const uint8_t* c = pcColours[img.colours[i] & 15];
        rgb[i * 3] = c[0];
        rgb[i * 3 + 1] = c[1];
        rgb[i * 3 + 2] = c[2];
    }
    return rgb;
}

// Runs libpng over prepared memory only: its error jump crosses no C++ object with a destructor.
bool encodePng(const PngApi& png, const Image& img, const std::vector<uint8_t>& rgb,
               std::string& out) {
    png_structp writer = png.createWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer ? png.createInfoStruct(writer) : nullptr;
    if (!info) {
        png.destroyWriteStruct(&writer, nullptr);
        return false;
    }
    if (setjmp(*png.setLongjmpFn(writer, longjmp, sizeof(jmp_buf)))) {
        png.destroyWriteStruct(&writer, &info);
        return false;
    }
    png.setWriteFn(writer, &out, appendBytes, noFlush);
    png.setIhdr(writer, info, static_cast<png_uint_32>(img.width),
                static_cast<png_uint_32>(img.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png.writeInfo(writer, info);
    for (int y = 0; y < img.height; ++y)
        png.writeRow(writer, const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * img.width * 3]));
    png.writeEnd(writer, nullptr);
    png.destroyWriteStruct(&writer, &info);
    return true;
}

}  // namespace

std::string screenshotPng(const Frame& frame) {
    std::string why;
    const PngApi* png = pngApi(why);
    if (png == nullptr) throw std::runtime_error(why);
    Image img = frame.graphics && frame.pixels ? drawPixels(frame) : drawCells(frame);
    std::string out;
    out.reserve(img.colours.size() / 4);
    if (!encodePng(*png, img, rgbOf(img), out))
        throw std::runtime_error("cannot make the PNG image");
    return out;
}

void writeScreenshot(const std::string& path, const Frame& frame) {
    std::string why = writeWholeFile(path, screenshotPng(frame));
    if (!why.empty()) throw std::runtime_error("cannot write the screenshot " + path + ": " + why);
}

}  // namespace platform
