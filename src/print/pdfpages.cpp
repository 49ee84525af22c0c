// Drawing a printout's pages with cairo into a PDF held in memory.
#include "print/pdfpages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <vector>

#include "core/printdef.h"
#include "platform/platform.h"

namespace print {

namespace {

constexpr double pointsPerInch = 72;
constexpr double lineHeight = pointsPerInch / 6;  // six lines to the inch
constexpr const char* fontFamily = "DejaVu Sans Mono";

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

struct Pen {
    cairo_t* cr;
    double charWidth;
    bool bold = false, underline = false;
};

void setFace(Pen& pen) {
    cairo_select_font_face(pen.cr, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                           pen.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

// One line, character cell by character cell, so that columns line up whatever the font.
void drawLine(Pen& pen, const std::string& line, double y) {
    double x = 0;
    for (char c : line) {
        if (c == '\r') continue;
        if (c == pdfBoldOn || c == pdfBoldOff) {
            pen.bold = c == pdfBoldOn;
            setFace(pen);
            continue;
        }
        if (c == pdfUnderlineOn || c == pdfUnderlineOff) {
            pen.underline = c == pdfUnderlineOn;
            continue;
        }
        if (c != ' ') {
            const std::string glyph = platform::cp437ToUtf8(std::string(1, c));
            cairo_move_to(pen.cr, x, y);
            cairo_show_text(pen.cr, glyph.c_str());
        }
        if (pen.underline) {
            cairo_move_to(pen.cr, x, y + 2);
            cairo_line_to(pen.cr, x + pen.charWidth, y + 2);
            cairo_stroke(pen.cr);
        }
        x += pen.charWidth;
    }
}

}  // namespace

bool printoutToPdf(const std::string& printout, const PageOptions& page, std::string& pdf,
                   std::string& error) {
    const double cpi = std::max<int>(page.charsPerInch, 1);
    const double charWidth = pointsPerInch / cpi;
    // The page is as wide as the page options say, or as the longest printed line when a layout
    // wider than the page made one.
    size_t longest = std::max<int>(page.pageWidth, 1);
    for (const std::string& line : split(printout, '\n')) {
        size_t shown = 0;
        for (char c : line) shown += c >= ' ' || uint8_t(c) >= 0x80 ? 1 : 0;
        longest = std::max(longest, shown);
    }
    const double width = double(longest) * charWidth;
    const double height = std::max<int>(page.pageLength, 1) * lineHeight;
    pdf.clear();
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &pdf, width, height);
    cairo_t* cr = cairo_create(surface);
    Pen pen{cr, charWidth};
    setFace(pen);
    // A monospaced face whose advance fills the cell: 0.6 of the size for this family.
    cairo_set_font_size(cr, charWidth / 0.6);
    cairo_set_line_width(cr, 0.5);
    // A printer moves to the next sheet at a form feed, or when the page length is used up.
    const int linesPerPage = std::max<int>(page.pageLength, 1);
    int line = 0;
    bool pageHasInk = false;
    std::vector<std::string> lines = split(printout, '\n');
    if (!lines.empty() && lines.back().find_first_not_of("\r") == std::string::npos) lines.pop_back();
    for (const std::string& text : lines) {
        std::vector<std::string> parts = split(text, '\f');
        for (size_t p = 0; p < parts.size(); ++p) {
            if (p > 0) {
                cairo_show_page(cr);
                line = 0;
                pageHasInk = false;
            }
            if (line == linesPerPage) {
                cairo_show_page(cr);
                line = 0;
                pageHasInk = false;
            }
            drawLine(pen, parts[p], (double(line) + 1) * lineHeight - lineHeight / 4);
            pageHasInk = pageHasInk || parts[p].find_first_not_of("\r ") != std::string::npos;
        }
        ++line;
    }
    // The form feed after the last page starts no page of its own.
    if (pageHasInk) cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // The font caches cairo and fontconfig keep for the process are given back, so that a run
    // ends holding nothing.
    cairo_debug_reset_static_data();
    FcFini();
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace print
