// A printout's PDF pages read back with poppler's tools: where the pages break, where each word
// stands, what is underlined, and the document handed out in chunks.
#include "print/pdfpages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "core/printdef.h"
#include "support/scratch_dir.h"
#include "support/screen_harness.h"

namespace {

const std::string bold{print::pdfBoldOn}, plain{print::pdfBoldOff};
const std::string underline{print::pdfUnderlineOn}, noUnderline{print::pdfUnderlineOff};

PageOptions pageOf(int length, int width = 80, int charsPerInch = 10) {
    PageOptions page;
    page.pageLength = uint8_t(length);
    page.pageWidth = uint8_t(width);
    page.charsPerInch = uint8_t(charsPerInch);
    return page;
}

class PdfPages : public ::testing::Test {
  protected:
    // The printout's PDF written to out.pdf in the scratch directory.
    void writePdf(const std::string& printout, const PageOptions& page) {
        std::string pdf, error;
        ASSERT_TRUE(print::printoutToPdf(printout, page, pdf, error)) << error;
        writeFile(dir_.path() / "out.pdf", pdf);
    }

    std::string tool(const std::vector<std::string>& args) {
        ProcessResult r = runProgram(args, dir_.path().string());
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.stderrText;
        return r.stdoutText;
    }

    int pages() {
        const std::string info = tool({"pdfinfo", "out.pdf"});
        const size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
    }

    ScratchDirectory dir_;
};

TEST_F(PdfPages, PagesBreakAtFormFeedsAndWhenThePageLengthIsUsedUp) {
    struct Case {
        const char* printout;
        int pageLength;
        int pages;
    };
    // clang-format off
    //  printout                          page length  pages
    const Case cases[] = {
        {"one\r\ntwo\r\n\f",              66,          1},  // the feed after the last page
        {"one\r\n\ftwo\r\n\f",            66,          2},
        {"one\ftwo",                      66,          2},  // no feed after the last page
        {"one\f\ftwo\f",                  66,          3},  // a page fed out blank
        {"1\n2\n3\n4\n5\n",               2,           3},
        {"1\r\n2\r\n\r\n",                66,          1},  // blank lines at the end
        {"",                              66,          1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.printout)));
        writePdf(c.printout, pageOf(c.pageLength));
        EXPECT_EQ(pages(), c.pages);
    }
}

// Every character has its own cell of the pitch, whatever the face and style: words stand in
// their columns and are as wide as their letters, on a long line too.
TEST_F(PdfPages, WordsStandInTheirCellsAtEveryPitch) {
    const std::string line = "Start   " + bold + "Bold" + plain + " after   " + underline +
                             "under" + noUnderline + std::string(50, ' ') + "last";
    struct Word {
        const char* text;
        int column;
    };
    const Word words[] = {{"Start", 0}, {"Bold", 8}, {"after", 13}, {"under", 21}, {"last", 76}};
    for (int cpi : {10, 12, 17}) {
        SCOPED_TRACE(cpi);
        writePdf(line + "\r\n\f", pageOf(66, 80, cpi));
        const std::string boxes = tool({"pdftotext", "-bbox", "out.pdf", "-"});
        const double cell = 72.0 / cpi;
        const std::regex word(
            R"re(xMin="([\d.]+)" yMin="[-\d.]+" xMax="([\d.]+)"[^>]*>([^<]*)<)re");
        std::vector<std::string> found;
        for (std::sregex_iterator it(boxes.begin(), boxes.end(), word), end; it != end; ++it) {
            const std::string text = (*it)[3];
            found.push_back(text);
            for (const Word& w : words) {
                if (text != w.text) continue;
                SCOPED_TRACE(text);
                EXPECT_NEAR(std::stod((*it)[1]), w.column * cell, 0.03);
                EXPECT_NEAR(std::stod((*it)[2]), (w.column + double(text.size())) * cell, 0.03);
            }
        }
        EXPECT_EQ(found, (std::vector<std::string>{"Start", "Bold", "after", "under", "last"}));
    }
}

// The underline runs under the underlined word only, on every page.
TEST_F(PdfPages, UnderlinesRunUnderTheUnderlinedCellsOnly) {
    const std::string line = underline + "ABCD" + noUnderline + "    EFGH\r\n";
    writePdf(line + "\f" + line + "\f", pageOf(6));
    ASSERT_EQ(pages(), 2);
    // Two pixels to the point: the cells of column c are pixels 2 * 7.2 * c on; the first line's
    // underline is 11 points down, below the letters.
    tool({"pdftoppm", "-gray", "-r", "144", "out.pdf", "page"});
    for (const char* name : {"page-1.pgm", "page-2.pgm"}) {
        SCOPED_TRACE(name);
        const std::string image = readFile(dir_.path() / name);
        int width = 0, height = 0, maxValue = 0, headerLength = 0;
        ASSERT_EQ(
            std::sscanf(image.c_str(), "P5 %d %d %d%n", &width, &height, &maxValue, &headerLength),
            3);
        const size_t pixels = size_t(headerLength) + 1;
        ASSERT_EQ(image.size(), pixels + size_t(width) * size_t(height));
        auto darkIn = [&](int fromX, int toX) {
            int dark = 0;
            for (int y = 21; y <= 24; ++y)
                for (int x = fromX; x < toX; ++x)
                    dark += uint8_t(image[pixels + size_t(y) * size_t(width) + size_t(x)]) < 250;
            return dark;
        };
        EXPECT_GT(darkIn(2, 56), 40);    // under ABCD
        EXPECT_EQ(darkIn(60, 112), 0);   // the blanks
        EXPECT_EQ(darkIn(118, 170), 0);  // under EFGH
    }
}

// The letters are drawn in the embedded faces, only those the printout uses are embedded, and
// the text reads back in Unicode, code page 437's letters, lines and arrows included.
TEST_F(PdfPages, TheTextIsDrawnInTheEmbeddedFacesItUses) {
    struct Case {
        std::string printout;
        const char* text;
        bool bold;
    };
    const Case cases[] = {
        {"MMMM    MMMM\r\n", "MMMM MMMM", false},
        {"MMMM    " + bold + "MMMM" + plain + "\r\n", "MMMM MMMM", true},
        {"Zo\x89 \x1A done \xC4\xC4 \xB1\r\n",
         "Zo\xC3\xAB \xE2\x86\x92 done \xE2\x94\x80\xE2\x94\x80 \xE2\x96\x92", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writePdf(c.printout + "\f", pageOf(6));
        const std::string fonts = tool({"pdffonts", "out.pdf"});
        EXPECT_NE(fonts.find("+DejaVuSansMono "), std::string::npos) << fonts;
        EXPECT_EQ(fonts.find("+DejaVuSansMono-Bold ") != std::string::npos, c.bold) << fonts;
        EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n') - 2, c.bold ? 2 : 1) << fonts;
        // The words in their order, however the reader lays out the blanks between them.
        const std::string words =
            std::regex_replace(tool({"pdftotext", "out.pdf", "-"}), std::regex("[\\s\\f]+"), " ");
        EXPECT_EQ(words, std::string(c.text) + " ");
    }
    // Two pixels to the point: the first line's letters stand between 2 and 9 points down, in
    // cells of 14.4 pixels.
    writePdf(cases[1].printout + "\f", pageOf(6));
    tool({"pdftoppm", "-gray", "-r", "144", "out.pdf", "page"});
    const std::string image = readFile(dir_.path() / "page-1.pgm");
    int width = 0, height = 0, maxValue = 0, headerLength = 0;
    ASSERT_EQ(
        std::sscanf(image.c_str(), "P5 %d %d %d%n", &width, &height, &maxValue, &headerLength), 3);
    const size_t pixels = size_t(headerLength) + 1;
    auto darkIn = [&](int fromX, int toX) {
        int dark = 0;
        for (int y = 4; y <= 17; ++y)
            for (int x = fromX; x < toX; ++x)
                dark += uint8_t(image[pixels + size_t(y) * size_t(width) + size_t(x)]) < 128;
        return dark;
    };
    EXPECT_GT(darkIn(0, 57), 100);               // the plain letters
    EXPECT_EQ(darkIn(60, 114), 0);               // the blanks
    EXPECT_GT(darkIn(116, 172), darkIn(0, 57));  // the bold letters, darker
}

// Readers rebuild a damaged cross-reference table without a word, so it is checked here: the
// trailer points at the table, and each entry at its object's first byte.
TEST_F(PdfPages, TheCrossReferenceTableFindsEveryObject) {
    std::string printout;
    for (int i = 1; i <= 200; ++i)
        printout += bold + "Task" + plain + " " + underline + std::to_string(i) + noUnderline +
                    (i % 90 == 0 ? "\r\n\f" : "\r\n");
    std::string pdf, error;
    ASSERT_TRUE(print::printoutToPdf(printout, pageOf(66), pdf, error)) << error;
    ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
    ASSERT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
    const size_t startxref = pdf.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    const size_t table = std::stoul(pdf.substr(startxref + 10));
    ASSERT_EQ(pdf.compare(table, 7, "xref\n0 "), 0);
    const size_t count = std::stoul(pdf.substr(table + 7));
    const size_t entries = pdf.find('\n', table + 7) + 1;
    EXPECT_EQ(pdf.substr(entries, 20), "0000000000 65535 f \n");
    for (size_t i = 1; i < count; ++i) {
        SCOPED_TRACE(i);
        const std::string entry = pdf.substr(entries + i * 20, 20);
        ASSERT_EQ(entry.substr(10), " 00000 n \n");
        const std::string object = std::to_string(i) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(std::stoul(entry), object.size(), object), 0);
    }
    EXPECT_EQ(pdf.compare(entries + count * 20, 8, "trailer\n"), 0);
    EXPECT_NE(pdf.find("/Size " + std::to_string(count) + " "), std::string::npos);
    writeFile(dir_.path() / "out.pdf", pdf);
    EXPECT_EQ(pages(), 5);  // 66 + 24, twice, then the last 20 lines
}

// The document goes out as it is made: in many chunks, none near its whole size, which together
// are the document, each page with its own lines.
TEST_F(PdfPages, TheDocumentGoesOutInChunks) {
    std::string printout;
    for (int i = 1; i <= 3000; ++i)
        printout += "Task number " + std::to_string(i) + "\r\n";
    std::string whole, error;
    size_t chunks = 0, largest = 0;
    ASSERT_TRUE(print::printoutToPdf(
        printout, pageOf(66),
        [&](std::string_view chunk) {
            ++chunks;
            largest = std::max(largest, chunk.size());
            whole.append(chunk);
        },
        error))
        << error;
    EXPECT_GT(chunks, 10u);
    EXPECT_LT(largest, whole.size() / 4);
    writeFile(dir_.path() / "out.pdf", whole);
    EXPECT_EQ(pages(), 46);
    // Each page holds its own 66 lines.
    const std::string second = tool({"pdftotext", "-f", "2", "-l", "2", "out.pdf", "-"});
    EXPECT_EQ(second.substr(0, 15), "Task number 67\n");
    EXPECT_NE(second.find("Task number 132\n"), std::string::npos);
    EXPECT_EQ(second.find("Task number 133\n"), std::string::npos);
    const std::string last = tool({"pdftotext", "-f", "46", "-l", "46", "out.pdf", "-"});
    EXPECT_NE(last.find("Task number 3000"), std::string::npos);
}

// A printout handed over in pieces cut anywhere, even inside a line's end or a printer code,
// makes the document the whole printout makes.
TEST_F(PdfPages, PiecesCutAnywhereMakeTheSameDocument) {
    std::string printout;
    for (int i = 1; i <= 150; ++i)
        printout += "Task " + bold + std::to_string(i) + plain + " " + underline + "due" +
                    noUnderline + (i % 70 == 0 ? "\r\n\f" : "\r\n");
    printout += "last line without its end";
    const auto undated = [](std::string pdf) {
        return std::regex_replace(pdf, std::regex("/CreationDate \\([^)]*\\)"), "");
    };
    std::string whole, error;
    ASSERT_TRUE(print::printoutToPdf(printout, pageOf(66), whole, error)) << error;
    for (size_t cut : {size_t(1), size_t(7), size_t(4096)}) {
        SCOPED_TRACE(cut);
        print::WidestLine widest;
        for (size_t at = 0; at < printout.size(); at += cut)
            widest.add(std::string_view(printout).substr(at, cut));
        EXPECT_EQ(widest.widest(), 25u);  // the last line
        std::string pdf;
        print::PdfPrintout pages(pageOf(66), widest.widest(),
                                 [&](std::string_view chunk) { pdf.append(chunk); });
        ASSERT_TRUE(pages.ready(error)) << error;
        for (size_t at = 0; at < printout.size(); at += cut)
            pages.add(std::string_view(printout).substr(at, cut));
        ASSERT_TRUE(pages.finish(error)) << error;
        EXPECT_EQ(undated(pdf), undated(whole));
    }
    writeFile(dir_.path() / "out.pdf", whole);
    EXPECT_EQ(pages(), 5);  // 66 + 4, then 66 + 4, then the rest
    EXPECT_NE(tool({"pdftotext", "out.pdf", "-"}).find("last line without its end"),
              std::string::npos);
}

// Printer codes and control bytes take no room in a line; a line wider than the page options
// widens every page.
TEST_F(PdfPages, ThePagesAreAsWideAsTheWidestLine) {
    struct Case {
        std::string printout;
        size_t widest;
        const char* pageSize;  // as pdfinfo gives it, at 10 characters to the inch
    };
    const Case cases[] = {
        {"ab\r\ncdef\r\n\f", 4, "576 x 792"},
        {bold + "bold" + plain + underline + noUnderline + "\r\n", 4, "576 x 792"},
        {"a\fbc\r\n", 3, "576 x 792"},
        {"short\r\n" + std::string(90, 'x') + "\r\n\fshort\r\n", 90, "648 x 792"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.printout));
        print::WidestLine widest;
        widest.add(c.printout);
        EXPECT_EQ(widest.widest(), c.widest);
        writePdf(c.printout, pageOf(66));
        EXPECT_NE(tool({"pdfinfo", "out.pdf"}).find(std::string("Page size:       ") + c.pageSize),
                  std::string::npos);
    }
}

}  // namespace
