// Pictures in the terminal: the kitty graphics protocol, with the area's pixels as a PNG laid
// over its cells, replaced only when they change.
#include "platform/terminal/images.h"

#include <algorithm>
#include <cstring>

#include "platform/pngapi.h"
#include "platform/terminal/chafaapi.h"
#include "platform/terminal/painter.h"

namespace platform {

namespace {

// The width of a cell in the frame's pixels. The height has no constant: paint derives it from the
// frame and hands it on as points.
constexpr int cellPixels = 8;
constexpr size_t chunkSize = 4096;  // base64 bytes in one escape sequence, as the protocol asks
// The same number is spelled out in removeAll, so the two must change together, or an old picture
// would stay on the screen.
constexpr int imageId = 31;

// q=2: the terminal answers nothing, so that no reply reaches the keyboard.
constexpr const char* removeAll = "\x1b_Ga=d,d=i,i=31,q=2\x1b\\";

// Three bytes make a 24-bit number, cut into four 6-bit digits; missing bytes count as zero and
// their digits become '='. The single byte 4Dh gives digits 19 and 16, so "TQ==".
void appendBase64(const uint8_t* data, size_t size, std::string& out) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t n = uint32_t(data[i]) << 16 |
                           (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0) |
                           (i + 2 < size ? data[i + 2] : 0);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < size ? digits[n >> 6 & 63] : '=';
        out += i + 2 < size ? digits[n & 63] : '=';
    }
}

// Hashes the palette entry behind each pixel, not the pixel's index, so a palette change alone
// also sends the picture again. The position is not part of the hash; paint compares the area
// separately. Nothing is bounds-checked here: paint does that first.
uint64_t hashArea(const Frame& frame, const CellArea& area, int points) {
    uint64_t hash = 1469598103934665603ull;
    for (int y = area.top * points; y < (area.bottom + 1) * points; ++y) {
        const uint8_t* row = frame.pixels + size_t(y) * frame.widthPx;
        for (int x = area.left * cellPixels; x < (area.right + 1) * cellPixels; ++x)
            hash = (hash ^ frame.palette[row[x] & 15]) * 1099511628211ull;
    }
    return hash;
}

// The area's pixels in the PC colours, row by row: three bytes to a pixel (RGB, for PNG) or
// four (RGBA, opaque, as libchafa takes them).
std::vector<uint8_t> areaPixels(const Frame& frame, const CellArea& area, int points, int channels,
                                int linesBelow = 0) {
    const int width = (area.right - area.left + 1) * cellPixels;
    const int height = (area.bottom - area.top + 1) * points + linesBelow;
    std::vector<uint8_t> pixels(size_t(width) * height * channels, 0xFF);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = frame.pixels + size_t(area.top * points + y) * frame.widthPx;
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pcPalette[frame.palette[row[area.left * cellPixels + x] & 15] & 15];
            uint8_t* p = &pixels[(size_t(y) * width + x) * channels];
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
        }
    }
    return pixels;
}

bool encodePng(const PngApi& api, const Frame& frame, const CellArea& area, int points,
               std::vector<uint8_t>& png) {
    const std::vector<uint8_t> rgb = areaPixels(frame, area, points, 3);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32((area.right - area.left + 1) * cellPixels);
    image.height = png_uint_32((area.bottom - area.top + 1) * points);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!api.imageWriteToMemory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return false;
    png.resize(size);
    return api.imageWriteToMemory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
}

bool startsWith(const char* text, const char* prefix) {
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A variable that is set but empty counts as not set.
bool given(const char* text) {
    return text != nullptr && *text != '\0';
}

}  // namespace

ImageProtocol imageProtocolFor(const char* term, const char* kittyWindowId, const char* tmux,
                               const char* termProgram, const char* xtermVersion) {
    // Must come first: a shell inside tmux can still carry the outer terminal's KITTY_WINDOW_ID,
    // which would otherwise choose kitty.
    if (given(tmux) || startsWith(term, "tmux") || startsWith(term, "screen"))
        return ImageProtocol::none;
    if ((term != nullptr && std::strcmp(term, "xterm-kitty") == 0) || given(kittyWindowId))
        return ImageProtocol::kitty;
    if (startsWith(term, "foot") || startsWith(term, "mlterm") || startsWith(term, "yaft") ||
        startsWith(term, "contour") || (termProgram && std::strcmp(termProgram, "WezTerm") == 0) ||
        given(xtermVersion))
        return ImageProtocol::sixel;
    return ImageProtocol::none;
}

void ImageArea::paintSixels(const Frame& frame, const CellArea& area, int points,
                            std::string& out) {
    const int columns = area.right - area.left + 1, rows = area.bottom - area.top + 1;
    const int cellWidth = cellWidth_ > 0 ? cellWidth_ : cellPixels;
    const int cellHeight = cellHeight_ > 0 ? cellHeight_ : points;
    // Sixels come in bands of six pixel lines, and libchafa cuts a picture down to whole bands:
    // with cells of 19 lines the area's last row would keep a strip of what lies under the
    // picture. The picture is made as many whole bands as cover the area, and the lines that
    // reach into the row below show what the frame has there. At the screen's last row it
    // stays cut, since a picture past the bottom would scroll the terminal.
    const int covered = rows * cellHeight;
    int height = covered, linesBelow = 0;
    if (area.bottom + 1 < frame.rows && covered % 6 != 0) {
        height = (covered + 5) / 6 * 6;
        linesBelow = std::min((height - covered) * points / cellHeight + 1,
                              frame.heightPx - (area.bottom + 1) * points);
        if (linesBelow <= 0) height = covered, linesBelow = 0;
    }
    const ChafaApi& api = *chafa_;
    ChafaCanvasConfig* config = api.canvasConfigNew();
    // One cell of the whole height: libchafa then makes the picture exactly that tall.
    api.canvasConfigSetGeometry(config, columns, 1);
    api.canvasConfigSetCellGeometry(config, cellWidth, height);
    api.canvasConfigSetPixelMode(config, CHAFA_PIXEL_MODE_SIXELS);
    api.canvasConfigSetCanvasMode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    ChafaCanvas* canvas = api.canvasNew(config);
    const std::vector<uint8_t> rgba = areaPixels(frame, area, points, 4, linesBelow);
    api.canvasDrawAllPixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(),
                            columns * cellPixels, rows * points + linesBelow,
                            columns * cellPixels * 4);
    ChafaTermInfo* info = api.termDbGetFallbackInfo(api.termDbGetDefault());
    GString* sixels = api.canvasPrint(canvas, info);
    // No ESC 7 / ESC 8 around the picture: foot keeps one saved cursor, which leaving the
    // alternate screen gives back, colours and all, to the shell. The painter places the cursor
    // again after a picture.
    out += "\x1b[" + std::to_string(area.top + 1) + ';' + std::to_string(area.left + 1) + 'H';
    out.append(sixels->str, sixels->len);
    api.stringFree(sixels, TRUE);
    api.termInfoUnref(info);
    api.canvasUnref(canvas);
    api.canvasConfigUnref(config);
}

bool ImageArea::loadLibrary() {
    if (protocol_ == ImageProtocol::sixel) {
        if (chafa_ == nullptr && missingLibrary_.empty()) chafa_ = chafaApi(missingLibrary_);
        return chafa_ != nullptr;
    }
    if (png_ == nullptr && missingLibrary_.empty()) png_ = pngApi(missingLibrary_);
    return png_ != nullptr;
}

bool ImageArea::paint(const Frame& frame, const CellArea& area, std::string& out) {
    if (!active()) return false;
    const int points = frame.rows > 0 ? frame.heightPx / frame.rows : 0;
    const bool drawable = frame.graphics && frame.pixels && !area.empty() && points > 0 &&
                          (area.right + 1) * cellPixels <= frame.widthPx &&
                          (area.bottom + 1) * points <= frame.heightPx;
    const bool sixels = protocol_ == ImageProtocol::sixel;
    if (!drawable) {
        const bool wasShown = shown_;
        if (shown_ && !sixels) out += removeAll;
        shown_ = false;
        // Sixels are drawn into the cells: the cells under them must be written again.
        return wasShown && sixels;
    }
    // Without the library that makes the pictures, the cells' block symbols are all there is.
    if (!loadLibrary()) return false;
    const uint64_t hash = hashArea(frame, area, points);
    if (shown_ && area == area_ && hash == hash_) return false;
    const bool moved = shown_ && sixels && !(area == area_);
    if (sixels) {
        paintSixels(frame, area, points, out);
    } else {
        if (!encodePng(*png_, frame, area, points, pngData_)) return false;
        if (shown_) out += removeAll;
        paintKitty(area, out);
    }
    shown_ = true;
    area_ = area;
    hash_ = hash;
    return moved;
}

void ImageArea::paintKitty(const CellArea& area, std::string& out) {
    // The picture goes where the cursor is, over as many cells as the area; the painter places
    // the cursor again afterwards (C=1 leaves it where it was anyway).
    out += "\x1b[" + std::to_string(area.top + 1) + ';' + std::to_string(area.left + 1) + 'H';
    std::string data;
    appendBase64(pngData_.data(), pngData_.size(), data);
    for (size_t at = 0; at < data.size(); at += chunkSize) {
        const bool last = at + chunkSize >= data.size();
        out += "\x1b_G";
        if (at == 0) {
            out += "a=T,f=100,q=2,C=1,i=" + std::to_string(imageId) +
                   ",c=" + std::to_string(area.right - area.left + 1) +
                   ",r=" + std::to_string(area.bottom - area.top + 1) + ',';
        }
        out += last ? "m=0;" : "m=1;";
        out.append(data, at, chunkSize);
        out += "\x1b\\";
    }
}

// area_ and hash_ may go stale, since paint consults them only while shown_ is set.
void ImageArea::forget() {
    shown_ = false;
}

}  // namespace platform
