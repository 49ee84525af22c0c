// A printout laid onto PDF pages in a monospaced font, one printed page to a PDF page, with the
// bold and underlined runs the printer codes marked.
#pragma once

#include <cstdint>
#include <functional>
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
// to the inch, the page width at the characters per inch. False with the reason when cairo
// cannot make it; the sink may have had part of the document by then.
bool printoutToPdf(std::string_view printout, const PageOptions& page, const PdfSink& sink,
                   std::string& error);
// The same document whole in memory.
bool printoutToPdf(std::string_view printout, const PageOptions& page, std::string& pdf,
                   std::string& error);

}  // namespace print
