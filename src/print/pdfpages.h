// A printout laid onto PDF pages in a monospaced font, one printed page to a PDF page, with the
// bold and underlined runs the printer codes marked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct PageOptions;

namespace print {

// Marks that a printout for PDF pages carries in place of printer codes.
constexpr char pdfBoldOn = '\x0E', pdfBoldOff = '\x0F';
constexpr char pdfUnderlineOn = '\x11', pdfUnderlineOff = '\x12';

// Where a PDF goes as it is made, a chunk at a time.
using PdfSink = std::function<void(std::string_view chunk)>;

// The printout's pages (ended by form feeds) and lines (ended by CR LF or LF), its characters
// in code page 437, as a PDF document sized for the page options: the page length at six lines
// to the inch, the page width at the characters per inch. False with the reason when zlib or a
// font is missing or cannot be read; the sink has had nothing of the document then.
bool printoutToPdf(std::string_view printout, const PageOptions& page, const PdfSink& sink,
                   std::string& error);
// The same document whole in memory.
bool printoutToPdf(std::string_view printout, const PageOptions& page, std::string& pdf,
                   std::string& error);

// The width in characters of a printout's longest line, counted as its pieces arrive: printer
// codes and control bytes take no room.
class WidestLine {
  public:
    void add(std::string_view piece);
    size_t widest() const { return widest_; }

  private:
    size_t current_ = 0, widest_ = 0;
};

// A printout laid onto PDF pages as its pieces arrive (cut anywhere), as printoutToPdf does, so
// that it need not be held whole. The pages are as wide as the page options say, or as the
// widest line when that is wider. The sink is copied and called until finish.
class PdfPrintout {
  public:
    PdfPrintout(const PageOptions& page, size_t widestLine, const PdfSink& sink);
    ~PdfPrintout();
    PdfPrintout(const PdfPrintout&) = delete;
    PdfPrintout& operator=(const PdfPrintout&) = delete;

    // False with the reason when zlib or a font cannot be loaded; add and finish then do nothing.
    bool ready(std::string& error) const;
    void add(std::string_view piece);
    // Ends the document: false with the reason when it could not be begun.
    bool finish(std::string& error);

    struct State;  // what the drawing keeps between pieces

  private:
    std::unique_ptr<State> state_;
};

}  // namespace print
