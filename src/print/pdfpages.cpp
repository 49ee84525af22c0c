// A printout's pages written as a PDF of our own: each style's run of a line as one string of
// glyphs in an embedded DejaVu Sans Mono, handed out a chunk at a time.
#include "print/pdfpages.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "core/printdef.h"
#include "platform/platform.h"
#include "print/fontfile.h"
#include "print/pdfwriter.h"

namespace print {

namespace {

constexpr double pointsPerInch = 72;
constexpr double lineHeight = pointsPerInch / 6;  // six lines to the inch
// Page contents are compressed fast: they are most of the file's bytes, and level 1 keeps them
// small at a fraction of the time. The fonts go out once and take the better level.
constexpr int pageLevel = 1, fontLevel = 6;

// The two faces, where Debian installs them, and how fontconfig names them when they are not
// there.
struct FaceFile {
    const char* debianPath;
    const char* pattern;
};
const FaceFile faceFiles[2] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "DejaVu Sans Mono:style=Book"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", "DejaVu Sans Mono:style=Bold"},
};

// fontconfig's few functions that find a font file, declared here so that building needs none
// of its headers: the library is opened only when a face is not at its Debian path.
using FcFind = void* (*)();
using FcParse = void* (*)(const unsigned char*);
using FcSubstitute = int (*)(void*, void*, int);
using FcDefault = void (*)(void*);
using FcMatch = void* (*)(void*, void*, int*);
using FcGetString = int (*)(void*, const char*, int, unsigned char**);
using FcDestroy = void (*)(void*);

template <class Function>
bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// The file fontconfig gives for the pattern, when it is a DejaVu Sans Mono; empty otherwise.
std::string askFontconfig(const char* pattern) {
    void* fc = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    FcFind init;
    FcParse parse;
    FcSubstitute substitute;
    FcDefault defaults;
    FcMatch match;
    FcGetString getString;
    FcDestroy destroyPattern, destroyConfig;
    if (fc == nullptr || !bind(fc, "FcInitLoadConfigAndFonts", init) ||
        !bind(fc, "FcNameParse", parse) || !bind(fc, "FcConfigSubstitute", substitute) ||
        !bind(fc, "FcDefaultSubstitute", defaults) || !bind(fc, "FcFontMatch", match) ||
        !bind(fc, "FcPatternGetString", getString) ||
        !bind(fc, "FcPatternDestroy", destroyPattern) ||
        !bind(fc, "FcConfigDestroy", destroyConfig))
        return {};
    std::string file;
    void* config = init();
    void* wanted = parse(reinterpret_cast<const unsigned char*>(pattern));
    if (config != nullptr && wanted != nullptr) {
        substitute(config, wanted, 0);  // FcMatchPattern
        defaults(wanted);
        int result = 0;
        if (void* found = match(config, wanted, &result)) {
            unsigned char* family = nullptr;
            unsigned char* path = nullptr;
            if (getString(found, "family", 0, &family) == 0 &&
                getString(found, "file", 0, &path) == 0 &&
                std::string_view(reinterpret_cast<char*>(family)) == "DejaVu Sans Mono")
                file = reinterpret_cast<char*>(path);
            destroyPattern(found);
        }
    }
    if (wanted != nullptr) destroyPattern(wanted);
    if (config != nullptr) destroyConfig(config);
    return file;
}

// One face's font and what the document has used of it.
struct Face {
    FontFile font;
    int object = 0;   // its font object, once a page has used it
    int advance = 0;  // of every glyph, in thousandths of the size
    // Each code page 437 byte as it stands in a string (at most four bytes), once known.
    char code[256][4] = {};
    uint8_t codeSize[256] = {};
    uint16_t glyph[256] = {};
    bool used[256] = {};
};

bool loadFace(Face& face, int index, std::string& error) {
    std::string path = faceFiles[index].debianPath;
    if (::access(path.c_str(), R_OK) != 0) path = askFontconfig(faceFiles[index].pattern);
    if (path.empty()) {
        error = std::string("the font ") + faceFiles[index].pattern +
                " cannot be found; install Debian's fonts-dejavu-core";
        return false;
    }
    if (!loadFontFile(path, face.font, error)) return false;
    const int advance = face.font.advance(face.font.glyphOf('M'));
    face.advance = int(advance * 1000.0 / face.font.unitsPerEm() + 0.5);
    if (face.advance <= 0) {
        error = "the font " + path + " cannot be read (its glyphs have no width)";
        return false;
    }
    return true;
}

// The first character of a UTF-8 text.
char32_t firstCharacter(std::string_view utf8) {
    if (utf8.empty()) return 0;
    const auto b = [&](size_t i) {
        return i < utf8.size() ? char32_t(uint8_t(utf8[i]) & 0x3F) : 0;
    };
    const auto lead = uint8_t(utf8[0]);
    if (lead < 0x80) return lead;
    if (lead < 0xE0) return char32_t(lead & 0x1F) << 6 | b(1);
    if (lead < 0xF0) return char32_t(lead & 0x0F) << 12 | b(1) << 6 | b(2);
    return char32_t(lead & 0x07) << 18 | b(1) << 12 | b(2) << 6 | b(3);
}

// A code page 437 byte's glyph as the two bytes of an Identity-H code in a literal string, with
// the bytes that a string's syntax would read otherwise escaped.
void appendCode(std::string& out, Face& face, uint8_t byte) {
    if (face.codeSize[byte] == 0) {
        const uint16_t glyph = face.font.glyphOf(firstCharacter(platform::glyphUtf8(byte)));
        face.glyph[byte] = glyph;
        face.used[byte] = true;
        char* code = face.code[byte];
        uint8_t& size = face.codeSize[byte];
        for (const uint8_t half : {uint8_t(glyph >> 8), uint8_t(glyph)}) {
            if (half == '(' || half == ')' || half == '\\' || half == '\r') code[size++] = '\\';
            code[size++] = half == '\r' ? 'r' : char(half);
        }
    }
    out.append(face.code[byte], face.codeSize[byte]);
}

// Calls each(piece) for every piece of the text between separators, as views of the text.
template <class Each>
void forEachPiece(std::string_view text, char separator, Each&& each) {
    for (;;) {
        const size_t at = text.find(separator);
        each(text.substr(0, at));
        if (at == std::string_view::npos) return;
        text.remove_prefix(at + 1);
    }
}

// The number of characters a line shows: printer codes and control bytes take no room.
size_t shownWidth(std::string_view line) {
    size_t shown = 0;
    for (char c : line)
        shown += c >= ' ' || uint8_t(c) >= 0x80 ? 1 : 0;
    return shown;
}

}  // namespace

void WidestLine::add(std::string_view piece) {
    for (;;) {
        const size_t end = piece.find('\n');
        current_ += shownWidth(piece.substr(0, end));
        widest_ = std::max(widest_, current_);
        if (end == std::string_view::npos) return;
        current_ = 0;
        piece.remove_prefix(end + 1);
    }
}

struct PdfPrintout::State {
    PdfSink sink;       // kept here: the caller's may be a temporary
    std::string error;  // why the document cannot be made
    std::unique_ptr<PdfWriter> pdf;
    Face faces[2];  // regular and bold
    double charWidth = 0, width = 0, height = 0;
    std::string fontSizeText;  // the size and Tf, as written
    int linesPerPage = 1;
    int line = 0;
    bool pageHasInk = false;
    std::string pending;  // the start of a line whose end has not come yet
    bool bold = false, underline = false;
    // The page being drawn: its content, the face and start of its current text line, the
    // faces it uses, and its underlines (from, to, y) drawn after its text.
    std::string content;
    int pageFace = -1;
    double textX = 0, textY = 0;
    bool pageUses[2] = {};
    std::vector<double> underlines;
    std::string packed;  // a stream compressed
    int catalog = 0, pageTree = 0, info = 0;
    std::vector<int> pages;
};

namespace {

void startPage(PdfPrintout::State& s) {
    s.content = "BT\n";
    s.pageFace = -1;
    s.textX = s.textY = 0;
    s.pageUses[0] = s.pageUses[1] = false;
}

// A run of one style on a line, from its first shown character to its last, as one string in
// the run's face, placed with one move from the run before it.
void showRun(PdfPrintout::State& s, std::string_view run, size_t column, double y) {
    const size_t first = run.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    run = run.substr(first, run.find_last_not_of(' ') - first + 1);
    const int index = s.bold ? 1 : 0;
    Face& face = s.faces[index];
    if (face.object == 0) face.object = s.pdf->reserve();
    s.pageUses[index] = true;
    std::string& out = s.content;
    if (s.pageFace != index) {
        out += index ? "/F1 " : "/F0 ";
        out += s.fontSizeText;
        s.pageFace = index;
    }
    const double x = double(column + first) * s.charWidth, pdfY = s.height - y;
    appendNumber(out, x - s.textX);
    out += ' ';
    appendNumber(out, pdfY - s.textY);
    s.textX = x;
    s.textY = pdfY;
    // The blanks between words are moves of whole cells in the TJ array: a reader of the text
    // finds the words by their gaps, as in any other PDF, rather than by space glyphs.
    const bool gaps = run.find(' ') != std::string_view::npos;
    out += gaps ? " Td[(" : " Td(";
    for (size_t i = 0; i < run.size();) {
        if (run[i] != ' ') {
            appendCode(out, face, uint8_t(run[i++]));
            continue;
        }
        const size_t blanks = std::min(run.find_first_not_of(' ', i), run.size()) - i;
        out += ")-";
        out += std::to_string(blanks * size_t(face.advance));
        out += '(';
        i += blanks;
    }
    out += gaps ? ")]TJ\n" : ")Tj\n";
}

// An underlined run's line, drawn with the page's others after its text.
void endUnderline(PdfPrintout::State& s, double from, double to, double y) {
    if (s.underline && to > from) s.underlines.insert(s.underlines.end(), {from, to, y + 2});
}

// A line's runs lie between its printer codes (and the CR of its end), each shown as it stands.
void drawLine(PdfPrintout::State& s, std::string_view line, double y) {
    size_t column = 0, from = 0;
    double underlineFrom = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const bool bold = c == pdfBoldOn || c == pdfBoldOff;
        if (!bold && c != '\r' && c != pdfUnderlineOn && c != pdfUnderlineOff) continue;
        showRun(s, line.substr(from, i - from), column, y);
        column += i - from;
        from = i + 1;
        if (c == '\r') continue;
        const double x = double(column) * s.charWidth;
        endUnderline(s, underlineFrom, x, y);
        underlineFrom = x;
        if (bold)
            s.bold = c == pdfBoldOn;
        else
            s.underline = c == pdfUnderlineOn;
    }
    showRun(s, line.substr(from), column, y);
    column += line.size() - from;
    endUnderline(s, underlineFrom, double(column) * s.charWidth, y);
}

// The page's text ended, its underlines stroked, and the page written with the faces it uses.
void endPage(PdfPrintout::State& s) {
    std::string& out = s.content;
    out += "ET\n";
    if (!s.underlines.empty()) {
        out += "0.5 w\n";
        for (size_t i = 0; i < s.underlines.size(); i += 3) {
            const double y = s.height - s.underlines[i + 2];
            appendNumber(out, s.underlines[i]);
            out += ' ';
            appendNumber(out, y);
            out += " m ";
            appendNumber(out, s.underlines[i + 1]);
            out += ' ';
            appendNumber(out, y);
            out += " l\n";
        }
        out += "S\n";
        s.underlines.clear();
    }
    Deflate::compress(out, pageLevel, s.packed);
    const int contents = s.pdf->reserve();
    s.pdf->stream(contents, "/Filter /FlateDecode", s.packed);
    const int page = s.pdf->reserve();
    s.pdf->beginObject(page);
    std::string& dict = s.pdf->text();
    dict += "<< /Type /Page /Parent " + std::to_string(s.pageTree) + " 0 R /MediaBox [0 0 ";
    appendNumber(dict, s.width);
    dict += ' ';
    appendNumber(dict, s.height);
    dict += "] /Resources << /Font <<";
    for (int i = 0; i < 2; ++i)
        if (s.pageUses[i])
            dict += " /F" + std::to_string(i) + ' ' + std::to_string(s.faces[i].object) + " 0 R";
    dict += " >> >> /Contents " + std::to_string(contents) + " 0 R >>";
    s.pdf->endObject();
    s.pages.push_back(page);
    startPage(s);
}

// A printer moves to the next sheet at a form feed, or when the page length is used up.
void printLine(PdfPrintout::State& s, std::string_view text) {
    bool first = true;
    forEachPiece(text, '\f', [&](std::string_view part) {
        if (!first || s.line == s.linesPerPage) {
            endPage(s);
            s.line = 0;
            s.pageHasInk = false;
        }
        first = false;
        drawLine(s, part, (double(s.line) + 1) * lineHeight - lineHeight / 4);
        s.pageHasInk = s.pageHasInk || part.find_first_not_of("\r ") != std::string_view::npos;
    });
    ++s.line;
}

// The /ToUnicode map of a face: each glyph used back to its character, for a reader's search
// and copying.
std::string toUnicodeOf(const Face& face) {
    std::vector<std::pair<uint16_t, char32_t>> map;
    std::vector<bool> mapped(size_t(face.font.glyphCount()), false);
    for (int byte = 0; byte < 256; ++byte) {
        const uint16_t glyph = face.glyph[byte];
        if (!face.used[byte] || glyph == 0 || mapped[glyph]) continue;
        mapped[glyph] = true;
        map.emplace_back(glyph, firstCharacter(platform::glyphUtf8(uint8_t(byte))));
    }
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    char entry[32];
    for (size_t i = 0; i < map.size(); i += 100) {
        const size_t n = std::min<size_t>(100, map.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (size_t j = i; j < i + n; ++j) {
            std::snprintf(entry, sizeof entry, "<%04X> <%04X>\n", unsigned(map[j].first),
                          unsigned(map[j].second));
            cmap += entry;
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

// A face as a Type 0 font over a CIDFontType2 whose glyph numbers are the codes, its TrueType
// program embedded with the outlines of the glyphs used only.
void writeFace(PdfPrintout::State& s, Face& face) {
    PdfWriter& pdf = *s.pdf;
    const int cidFont = pdf.reserve(), toUnicode = pdf.reserve(), descriptor = pdf.reserve(),
              program = pdf.reserve();
    std::vector<bool> glyphs(size_t(face.font.glyphCount()), false);
    uint32_t hash = 2166136261u;
    for (int byte = 0; byte < 256; ++byte) {
        if (!face.used[byte]) continue;
        glyphs[face.glyph[byte]] = true;
        hash = (hash ^ face.glyph[byte]) * 16777619u;
    }
    // A font that holds only some glyphs is named with a tag of six capitals made from them.
    std::string name;
    for (int i = 0; i < 6; ++i, hash /= 26)
        name += char('A' + hash % 26);
    name +=
        '+' + (face.font.postscriptName().empty()
                   ? std::string(&face == &s.faces[0] ? "DejaVuSansMono" : "DejaVuSansMono-Bold")
                   : face.font.postscriptName());
    const std::string reference = " 0 R";
    pdf.beginObject(face.object);
    pdf.text() += "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                  " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cidFont) +
                  reference + "] /ToUnicode " + std::to_string(toUnicode) + reference + " >>";
    pdf.endObject();
    pdf.beginObject(cidFont);
    pdf.text() += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                  " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                  " /FontDescriptor " +
                  std::to_string(descriptor) + reference + " /DW " + std::to_string(face.advance);
    pdf.text() += " /CIDToGIDMap /Identity >>";
    pdf.endObject();
    Deflate::compress(toUnicodeOf(face), fontLevel, s.packed);
    pdf.stream(toUnicode, "/Filter /FlateDecode", s.packed);
    const FontFile& f = face.font;
    const double em = 1000.0 / f.unitsPerEm();
    std::string& d = (pdf.beginObject(descriptor), pdf.text());
    d += "<< /Type /FontDescriptor /FontName /" + name + " /Flags " +
         std::to_string(f.fixedPitch() ? 5 : 4) + " /FontBBox [";
    for (const int v : {f.xMin(), f.yMin(), f.xMax(), f.yMax()}) {
        appendNumber(d, std::round(v * em));
        d += ' ';
    }
    d += "] /ItalicAngle ";
    appendNumber(d, f.italicAngle());
    d += " /Ascent ";
    appendNumber(d, std::round(f.ascent() * em));
    d += " /Descent ";
    appendNumber(d, std::round(f.descent() * em));
    d += " /CapHeight ";
    appendNumber(d, std::round(f.capHeight() * em));
    // A stem's width guessed from the weight, as the font does not say it.
    d += " /StemV ";
    appendNumber(d, std::round(10 + 220 * (std::max(f.weight(), 50) - 50) / 900.0));
    d += " /FontFile2 " + std::to_string(program) + reference + " >>";
    pdf.endObject();
    const std::string subset = f.withOnlyGlyphs(glyphs);
    Deflate::compress(subset, fontLevel, s.packed);
    pdf.stream(program, "/Filter /FlateDecode /Length1 " + std::to_string(subset.size()), s.packed);
}

// The document's information: who made it, and when, as local time with its offset.
void writeInfo(PdfPrintout::State& s) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const long offset = local.tm_gmtoff / 60;
    char date[64];
    std::snprintf(date, sizeof date, "D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', std::abs(offset) / 60,
                  std::abs(offset) % 60);
    s.pdf->beginObject(s.info);
    s.pdf->text() += std::string("<< /Producer (Quillon) /CreationDate (") + date + ") >>";
    s.pdf->endObject();
}

}  // namespace

PdfPrintout::PdfPrintout(const PageOptions& page, size_t widestLine, const PdfSink& sink)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.sink = sink;
    const double cpi = std::max<int>(page.charsPerInch, 1);
    s.charWidth = pointsPerInch / cpi;
    // The page is as wide as the page options say, or as the longest printed line when a layout
    // wider than the page made one.
    const size_t columns = std::max<size_t>(size_t(std::max<int>(page.pageWidth, 1)), widestLine);
    s.width = double(columns) * s.charWidth;
    s.linesPerPage = std::max<int>(page.pageLength, 1);
    s.height = s.linesPerPage * lineHeight;
    if (!Deflate::load(s.error) || !loadFace(s.faces[0], 0, s.error) ||
        !loadFace(s.faces[1], 1, s.error))
        return;
    // The face is sized so that its advance is the character cell: each glyph then starts where
    // the one before it ends, and a run's string needs no positions inside it. Written to a
    // thousandth, the glyphs of an 80-column line stray less than 0.01 point from their cells.
    char size[40];
    std::snprintf(size, sizeof size, "%.3f Tf\n", s.charWidth * 1000 / s.faces[0].advance);
    s.fontSizeText = size;
    s.pdf = std::make_unique<PdfWriter>(s.sink);
    s.catalog = s.pdf->reserve();
    s.pageTree = s.pdf->reserve();
    s.info = s.pdf->reserve();
    writeInfo(s);
    startPage(s);
}

PdfPrintout::~PdfPrintout() = default;

bool PdfPrintout::ready(std::string& error) const {
    error = state_->error;
    return state_->pdf != nullptr;
}

void PdfPrintout::add(std::string_view piece) {
    State& s = *state_;
    if (s.pdf == nullptr) return;
    for (size_t end; (end = piece.find('\n')) != std::string_view::npos;
         piece.remove_prefix(end + 1)) {
        if (s.pending.empty()) {
            printLine(s, piece.substr(0, end));
        } else {
            s.pending.append(piece.substr(0, end));
            printLine(s, s.pending);
            s.pending.clear();
        }
    }
    s.pending.append(piece);
}

bool PdfPrintout::finish(std::string& error) {
    State& s = *state_;
    if (!ready(error)) return false;
    // The end of the last line starts no line of its own.
    if (s.pending.find_first_not_of('\r') != std::string::npos) printLine(s, s.pending);
    s.pending.clear();
    // The form feed after the last page starts no page of its own; a document has one page
    // however little it holds.
    if (s.pageHasInk || s.pages.empty()) endPage(s);
    for (Face& face : s.faces)
        if (face.object != 0) writeFace(s, face);
    PdfWriter& pdf = *s.pdf;
    pdf.beginObject(s.pageTree);
    std::string& tree = pdf.text();
    tree += "<< /Type /Pages /Kids [";
    for (const int page : s.pages) {
        tree += std::to_string(page);
        tree += " 0 R ";
    }
    tree += "] /Count " + std::to_string(s.pages.size()) + " >>";
    pdf.endObject();
    pdf.beginObject(s.catalog);
    pdf.text() += "<< /Type /Catalog /Pages " + std::to_string(s.pageTree) + " 0 R >>";
    pdf.endObject();
    pdf.finish(s.catalog, s.info);
    s.pdf.reset();
    s.error = "the PDF has been ended";
    return true;
}

bool printoutToPdf(std::string_view printout, const PageOptions& page, const PdfSink& sink,
                   std::string& error) {
    WidestLine widest;
    widest.add(printout);
    PdfPrintout pages(page, widest.widest(), sink);
    if (!pages.ready(error)) return false;
    pages.add(printout);
    return pages.finish(error);
}

bool printoutToPdf(std::string_view printout, const PageOptions& page, std::string& pdf,
                   std::string& error) {
    pdf.clear();
    return printoutToPdf(
        printout, page, [&](std::string_view chunk) { pdf.append(chunk); }, error);
}

}  // namespace print
