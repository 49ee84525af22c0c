// A PDF file written object by object to a sink as the objects are made, with the cross-reference
// table counted from the bytes handed out; and zlib's deflate, loaded when a PDF is first made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "print/pdfpages.h"

namespace print {

class PdfWriter {
  public:
    // Writes the file's header.
    explicit PdfWriter(const PdfSink& sink);

    // A number for an object written later.
    int reserve();
    // The object's text goes to text() between these two.
    void beginObject(int number);
    void endObject();
    std::string& text() { return out_; }
    // A whole stream object: its dictionary's entries (without /Length) and its data.
    void stream(int number, std::string_view entries, std::string_view data);
    // The cross-reference table and the trailer; every reserved object must have been written.
    void finish(int catalog, int info);

  private:
    void flushIfFull();

    PdfSink sink_;
    std::string out_;  // what has not gone to the sink yet
    uint64_t sent_ = 0;
    std::vector<uint64_t> offsets_{0};  // of each object by number; 0 is the free list's head
};

// Appends a number with at most three decimals, as short as it can be written.
void appendNumber(std::string& out, double value);

// zlib's deflate at a level, from a library opened when first wanted.
class Deflate {
  public:
    // False with the reason when zlib cannot be loaded.
    static bool load(std::string& error);
    // The data compressed whole into `out` (replacing it) as a zlib stream.
    static void compress(std::string_view data, int level, std::string& out);
};

}  // namespace print
