// A TrueType font file read for embedding in a PDF: its metrics, its glyphs by character and the
// glyph outlines a document uses. The file is outside input: every table is checked against the
// file's size before it is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace print {

class FontFile {
  public:
    // Reads the whole file; false with the reason when it is not a TrueType font this can use.
    bool read(std::string bytes, std::string& why);

    const std::string& bytes() const { return bytes_; }
    // The PostScript name from the name table, or empty.
    const std::string& postscriptName() const { return postscriptName_; }
    int unitsPerEm() const { return unitsPerEm_; }
    int glyphCount() const { return glyphCount_; }
    // The font's box of all glyphs, its ascent and descent, in font units.
    int xMin() const { return xMin_; }
    int yMin() const { return yMin_; }
    int xMax() const { return xMax_; }
    int yMax() const { return yMax_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int capHeight() const { return capHeight_; }
    int weight() const { return weight_; }
    double italicAngle() const { return italicAngle_; }
    bool fixedPitch() const { return fixedPitch_; }

    // The advance of a glyph in font units.
    int advance(uint16_t glyph) const;
    // The glyph of a character by the font's Unicode cmap; 0 (the missing glyph) when it has none.
    uint16_t glyphOf(char32_t c) const;

    // A glyph's outline as the file has it; empty for a glyph with none, or whose place is
    // damaged.
    std::string_view outline(uint16_t glyph) const;
    // The font with the outlines of every glyph but those marked (and the glyphs they are made
    // of) left empty: the glyph numbers stay as they are. Only the tables a PDF reader needs to
    // draw the glyphs are kept, and the cmap, so that the result is a font of its own.
    std::string withOnlyGlyphs(const std::vector<bool>& used) const;

  private:
    struct Table {
        uint32_t tag = 0, offset = 0, length = 0;
    };
    const Table* table(const char* tag) const;
    uint32_t glyphStart(uint32_t glyph) const;

    std::string bytes_;
    std::vector<Table> tables_;
    std::string postscriptName_;
    int unitsPerEm_ = 0, glyphCount_ = 0, metricCount_ = 0, locFormat_ = 0;
    int xMin_ = 0, yMin_ = 0, xMax_ = 0, yMax_ = 0, ascent_ = 0, descent_ = 0, capHeight_ = 0;
    int weight_ = 400;
    double italicAngle_ = 0;
    bool fixedPitch_ = false;
    uint32_t cmapOffset_ = 0;  // the chosen Unicode subtable, from the file's start
    int cmapFormat_ = 0;
};

// Reads the font file at the path: false with "the font PATH cannot be read (why)".
bool loadFontFile(const std::string& path, FontFile& font, std::string& error);

}  // namespace print
