// Drawing a printout's pages with cairo into a PDF handed out a chunk at a time.
#include "print/pdfpages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/printdef.h"
#include "platform/platform.h"

namespace print {

namespace {

constexpr double pointsPerInch = 72;
constexpr double lineHeight = pointsPerInch / 6;  // six lines to the inch
constexpr const char* fontFamily = "DejaVu Sans Mono";

// cairo and fontconfig are loaded when the first PDF is made, so that every other run of the
// program starts without them and the many libraries they bring along.
struct CairoApi {
    decltype(&::FcFini) fcFini = nullptr;
    decltype(&::cairo_create) create = nullptr;
    decltype(&::cairo_debug_reset_static_data) debugResetStaticData = nullptr;
    decltype(&::cairo_destroy) destroy = nullptr;
    decltype(&::cairo_get_scaled_font) getScaledFont = nullptr;
    decltype(&::cairo_glyph_free) glyphFree = nullptr;
    decltype(&::cairo_line_to) lineTo = nullptr;
    decltype(&::cairo_move_to) moveTo = nullptr;
    decltype(&::cairo_pdf_surface_create_for_stream) pdfSurfaceCreateForStream = nullptr;
    decltype(&::cairo_scaled_font_destroy) scaledFontDestroy = nullptr;
    decltype(&::cairo_scaled_font_glyph_extents) scaledFontGlyphExtents = nullptr;
    decltype(&::cairo_scaled_font_reference) scaledFontReference = nullptr;
    decltype(&::cairo_scaled_font_text_to_glyphs) scaledFontTextToGlyphs = nullptr;
    decltype(&::cairo_select_font_face) selectFontFace = nullptr;
    decltype(&::cairo_set_font_size) setFontSize = nullptr;
    decltype(&::cairo_set_line_width) setLineWidth = nullptr;
    decltype(&::cairo_show_glyphs) showGlyphs = nullptr;
    decltype(&::cairo_show_page) showPage = nullptr;
    decltype(&::cairo_status_to_string) statusToString = nullptr;
    decltype(&::cairo_stroke) stroke = nullptr;
    decltype(&::cairo_surface_destroy) surfaceDestroy = nullptr;
    decltype(&::cairo_surface_finish) surfaceFinish = nullptr;
    decltype(&::cairo_surface_status) surfaceStatus = nullptr;
};

template <class Function>
bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const CairoApi* loadCairo(std::string& error) {
    static CairoApi library;
    static bool loaded = false;
    if (loaded) return &library;
    void* cairo = ::dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
    void* fontconfig = cairo ? ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (fontconfig == nullptr) {
        const char* why = ::dlerror();
        error = std::string("the cairo library that draws PDF pages cannot be loaded (") +
                (why ? why : "not found") + "); install Debian's libcairo2";
        return nullptr;
    }
    loaded =
        bind(fontconfig, "FcFini", library.fcFini) && bind(cairo, "cairo_create", library.create) &&
        bind(cairo, "cairo_debug_reset_static_data", library.debugResetStaticData) &&
        bind(cairo, "cairo_destroy", library.destroy) &&
        bind(cairo, "cairo_get_scaled_font", library.getScaledFont) &&
        bind(cairo, "cairo_glyph_free", library.glyphFree) &&
        bind(cairo, "cairo_line_to", library.lineTo) &&
        bind(cairo, "cairo_move_to", library.moveTo) &&
        bind(cairo, "cairo_pdf_surface_create_for_stream", library.pdfSurfaceCreateForStream) &&
        bind(cairo, "cairo_scaled_font_destroy", library.scaledFontDestroy) &&
        bind(cairo, "cairo_scaled_font_glyph_extents", library.scaledFontGlyphExtents) &&
        bind(cairo, "cairo_scaled_font_reference", library.scaledFontReference) &&
        bind(cairo, "cairo_scaled_font_text_to_glyphs", library.scaledFontTextToGlyphs) &&
        bind(cairo, "cairo_select_font_face", library.selectFontFace) &&
        bind(cairo, "cairo_set_font_size", library.setFontSize) &&
        bind(cairo, "cairo_set_line_width", library.setLineWidth) &&
        bind(cairo, "cairo_show_glyphs", library.showGlyphs) &&
        bind(cairo, "cairo_show_page", library.showPage) &&
        bind(cairo, "cairo_status_to_string", library.statusToString) &&
        bind(cairo, "cairo_stroke", library.stroke) &&
        bind(cairo, "cairo_surface_destroy", library.surfaceDestroy) &&
        bind(cairo, "cairo_surface_finish", library.surfaceFinish) &&
        bind(cairo, "cairo_surface_status", library.surfaceStatus);
    if (!loaded) error = "the cairo library found is too old to draw PDF pages";
    return loaded ? &library : nullptr;
}

// The library's functions once loaded.
const CairoApi* api = nullptr;

cairo_status_t passBytes(void* closure, const unsigned char* data, unsigned int length) {
    (*static_cast<const PdfSink*>(closure))(
        std::string_view(reinterpret_cast<const char*>(data), length));
    return CAIRO_STATUS_SUCCESS;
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

// The glyph of every byte of code page 437 in one face, looked up once.
struct Face {
    cairo_scaled_font_t* font = nullptr;
    unsigned long glyph[256] = {};
    bool known[256] = {};
};

struct Pen {
    cairo_t* cr = nullptr;
    double charWidth = 0;
    bool bold = false, underline = false;
    Face faces[2];  // regular and bold
    // The glyphs since the face last changed, and the page's underlines.
    std::vector<cairo_glyph_t> run;
    std::vector<double> underlines;  // from, to, y
};

void setFace(Pen& pen) {
    api->selectFontFace(pen.cr, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                        pen.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    Face& face = pen.faces[pen.bold ? 1 : 0];
    if (face.font == nullptr) face.font = api->scaledFontReference(api->getScaledFont(pen.cr));
}

unsigned long glyphOf(Pen& pen, char c) {
    Face& face = pen.faces[pen.bold ? 1 : 0];
    const auto byte = static_cast<uint8_t>(c);
    if (!face.known[byte]) {
        const std::string utf8 = platform::glyphUtf8(byte);
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (api->scaledFontTextToGlyphs(face.font, 0, 0, utf8.data(), int(utf8.size()), &glyphs,
                                        &count, nullptr, nullptr,
                                        nullptr) == CAIRO_STATUS_SUCCESS &&
            count > 0)
            face.glyph[byte] = glyphs[0].index;
        api->glyphFree(glyphs);
        face.known[byte] = true;
    }
    return face.glyph[byte];
}

// The glyphs of one face go to cairo in one call however many lines they span, each glyph in its
// own character cell so that columns line up whatever the font: cairo's work for a call is about
// as much as for the glyphs of a line. They go in the order they were printed, which is the
// order a reader of the PDF's text finds them in.
void showRun(Pen& pen) {
    if (!pen.run.empty()) api->showGlyphs(pen.cr, pen.run.data(), int(pen.run.size()));
    pen.run.clear();
}

// An underlined run's line, drawn with the page's others in one stroke.
void endUnderline(Pen& pen, double from, double to, double y) {
    if (pen.underline && to > from) pen.underlines.insert(pen.underlines.end(), {from, to, y + 2});
}

void drawPage(Pen& pen) {
    showRun(pen);
    if (pen.underlines.empty()) return;
    for (size_t i = 0; i < pen.underlines.size(); i += 3) {
        api->moveTo(pen.cr, pen.underlines[i], pen.underlines[i + 2]);
        api->lineTo(pen.cr, pen.underlines[i + 1], pen.underlines[i + 2]);
    }
    api->stroke(pen.cr);
    pen.underlines.clear();
}

void drawLine(Pen& pen, std::string_view line, double y) {
    double x = 0, runFrom = 0;
    for (char c : line) {
        if (c == '\r') continue;
        const bool bold = c == pdfBoldOn || c == pdfBoldOff;
        if (bold || c == pdfUnderlineOn || c == pdfUnderlineOff) {
            endUnderline(pen, runFrom, x, y);
            runFrom = x;
            if (bold) {
                showRun(pen);
                pen.bold = c == pdfBoldOn;
                setFace(pen);
            } else {
                pen.underline = c == pdfUnderlineOn;
            }
            continue;
        }
        if (c != ' ') pen.run.push_back({glyphOf(pen, c), x, y});
        x += pen.charWidth;
    }
    endUnderline(pen, runFrom, x, y);
}

// The regular face at the size whose own advance is the character cell: a glyph placed anywhere
// else than where the one before it ends costs a formatted position correction in the PDF.
void fitFaceToCell(Pen& pen) {
    // This family's advance is about 0.6 of the size: that size first, then corrected.
    const double guess = pen.charWidth / 0.6;
    api->setFontSize(pen.cr, guess);
    setFace(pen);
    cairo_glyph_t glyph{glyphOf(pen, 'M'), 0, 0};
    cairo_text_extents_t extents;
    api->scaledFontGlyphExtents(pen.faces[0].font, &glyph, 1, &extents);
    if (!(extents.x_advance > 0) || extents.x_advance == pen.charWidth) return;
    api->scaledFontDestroy(pen.faces[0].font);
    pen.faces[0] = Face{};
    api->setFontSize(pen.cr, guess * pen.charWidth / extents.x_advance);
    setFace(pen);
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
    std::string error;  // why cairo could not be loaded
    cairo_surface_t* surface = nullptr;
    Pen pen;
    int linesPerPage = 1;
    int line = 0;
    bool pageHasInk = false;
    std::string pending;  // the start of a line whose end has not come yet
};

namespace {

// A printer moves to the next sheet at a form feed, or when the page length is used up.
void printLine(PdfPrintout::State& s, std::string_view text) {
    bool first = true;
    forEachPiece(text, '\f', [&](std::string_view part) {
        if (!first || s.line == s.linesPerPage) {
            drawPage(s.pen);
            api->showPage(s.pen.cr);
            s.line = 0;
            s.pageHasInk = false;
        }
        first = false;
        drawLine(s.pen, part, (double(s.line) + 1) * lineHeight - lineHeight / 4);
        s.pageHasInk = s.pageHasInk || part.find_first_not_of("\r ") != std::string_view::npos;
    });
    ++s.line;
}

// Ends the document and gives back what cairo holds; cairo's status of the document.
cairo_status_t close(PdfPrintout::State& s) {
    if (s.surface == nullptr) return CAIRO_STATUS_SUCCESS;
    for (Face& face : s.pen.faces)
        api->scaledFontDestroy(face.font);
    api->destroy(s.pen.cr);
    api->surfaceFinish(s.surface);
    const cairo_status_t status = api->surfaceStatus(s.surface);
    api->surfaceDestroy(s.surface);
    s.surface = nullptr;
    // The font caches cairo and fontconfig keep for the process are given back, so that a run
    // ends holding nothing.
    api->debugResetStaticData();
    api->fcFini();
    return status;
}

}  // namespace

PdfPrintout::PdfPrintout(const PageOptions& page, size_t widestLine, const PdfSink& sink)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.sink = sink;
    const double cpi = std::max<int>(page.charsPerInch, 1);
    const double charWidth = pointsPerInch / cpi;
    // The page is as wide as the page options say, or as the longest printed line when a layout
    // wider than the page made one.
    const size_t columns = std::max<size_t>(size_t(std::max<int>(page.pageWidth, 1)), widestLine);
    const double width = double(columns) * charWidth;
    s.linesPerPage = std::max<int>(page.pageLength, 1);
    const double height = s.linesPerPage * lineHeight;
    api = loadCairo(s.error);
    if (api == nullptr) return;
    s.surface = api->pdfSurfaceCreateForStream(passBytes, &s.sink, width, height);
    s.pen.cr = api->create(s.surface);
    s.pen.charWidth = charWidth;
    fitFaceToCell(s.pen);
    api->setLineWidth(s.pen.cr, 0.5);
}

PdfPrintout::~PdfPrintout() {
    close(*state_);
}

bool PdfPrintout::ready(std::string& error) const {
    error = state_->error;
    return state_->surface != nullptr;
}

void PdfPrintout::add(std::string_view piece) {
    State& s = *state_;
    if (s.surface == nullptr) return;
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
    // The form feed after the last page starts no page of its own.
    drawPage(s.pen);
    if (s.pageHasInk) api->showPage(s.pen.cr);
    const cairo_status_t status = close(s);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = api->statusToString(status);
        return false;
    }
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
