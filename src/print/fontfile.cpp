// Reading a TrueType font's tables, every read checked against the table it is in.
#include "print/fontfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace print {

namespace {

// Big-endian numbers from a byte string; 0 past its end, so a short table reads as zeros and
// never beyond the file.
uint32_t u8At(std::string_view d, uint64_t at) {
    return at < d.size() ? uint8_t(d[at]) : 0;
}
// A value cut by the end of the string keeps the bytes that exist and takes 0 for the others: a
// lone last byte 0x12 reads as 0x1200.
uint32_t u16At(std::string_view d, uint64_t at) {
    return u8At(d, at) << 8 | u8At(d, at + 1);
}
// The narrowing to 16 bits before the sign is taken makes 0xFFFE read as -2, not 65534.
int32_t s16At(std::string_view d, uint64_t at) {
    return int16_t(uint16_t(u16At(d, at)));
}
uint32_t u32At(std::string_view d, uint64_t at) {
    return u16At(d, at) << 16 | u16At(d, at + 2);
}

// Packs the tag as u32At reads it from the directory, so tags compare as numbers: "head" is
// 0x68656164. The string must have four characters, hence the space in "cvt ".
uint32_t tagOf(const char* tag) {
    return uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 |
           uint32_t(uint8_t(tag[2])) << 8 | uint32_t(uint8_t(tag[3]));
}

// Only the low 16 bits are written; put32 relies on this for its second half.
void put16(std::string& out, uint32_t v) {
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}
void put32(std::string& out, uint32_t v) {
    put16(out, v >> 16);
    put16(out, v);
}

// A name that can stand in a PDF name object as it is: letters, digits and - _ . only.
std::string pdfNameOf(std::string_view raw, bool wide) {
    std::string name;
    // Wide names are big-endian 16-bit units: the loop steps over the low bytes and drops a
    // character whose high byte is not 0.
    for (size_t i = wide ? 1 : 0; i < raw.size(); i += wide ? 2 : 1) {
        const char c = raw[i];
        if (wide && raw[i - 1] != 0) continue;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.')
            name.push_back(c);
    }
    return name.substr(0, 63);
}

// Sums big-endian words modulo 2^32. A table whose length is no multiple of 4 counts as if filled
// up with zeros, which matches the padding withOnlyGlyphs writes after it.
uint32_t checksumOf(std::string_view table) {
    uint32_t sum = 0;
    for (size_t i = 0; i < table.size(); i += 4)
        sum += u32At(table, i);
    return sum;
}

}  // namespace

// The first entry wins if a tag occurs twice. The pointer goes into tables_, so it holds only
// until the next read.
const FontFile::Table* FontFile::table(const char* tag) const {
    const uint32_t wanted = tagOf(tag);
    for (const Table& t : tables_)
        if (t.tag == wanted) return &t;
    return nullptr;
}

// Fields are filled while the checks go on, so after false the object holds a mixture and must not
// be queried. The other methods look up tables without a null check and rely on a read that gave
// true.
bool FontFile::read(std::string bytes, std::string& why) {
    bytes_ = std::move(bytes);
    tables_.clear();
    const std::string_view d = bytes_;
    const uint32_t version = u32At(d, 0);
    if (d.size() < 12 || (version != 0x00010000 && version != tagOf("true"))) {
        why = "it is not a TrueType font";
        return false;
    }
    const uint32_t count = u16At(d, 4);
    if (12 + uint64_t(count) * 16 > d.size()) {
        why = "its table directory is cut short";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = 12 + uint64_t(i) * 16;
        Table t{u32At(d, at), u32At(d, at + 8), u32At(d, at + 12)};
        // Added in 64 bits, since offset 0xFFFFFFFF with length 2 would wrap to 1 and pass. Every
        // later substr at a table's offset depends on this check.
        if (uint64_t(t.offset) + t.length > d.size()) {
            why = "a table lies beyond the end of the file";
            return false;
        }
        tables_.push_back(t);
    }
    // An empty view means failure, with the reason already in why. This works because no caller
    // asks for a size of 0.
    auto need = [&](const char* tag, uint32_t size) -> std::string_view {
        const Table* t = table(tag);
        if (t == nullptr || t->length < size) {
            why = std::string("its ") + tag + " table is missing or cut short";
            return {};
        }
        return d.substr(t->offset, t->length);
    };
    // Each step passes an earlier failure on as an empty view, so the one test of cmap covers all
    // four tables and why names the first that failed.
    const std::string_view head = need("head", 54);
    const std::string_view maxp = head.empty() ? head : need("maxp", 6);
    const std::string_view hhea = maxp.empty() ? maxp : need("hhea", 36);
    const std::string_view cmap = hhea.empty() ? hhea : need("cmap", 4);
    if (cmap.empty()) return false;
    unitsPerEm_ = int(u16At(head, 18));
    xMin_ = s16At(head, 36);
    yMin_ = s16At(head, 38);
    xMax_ = s16At(head, 40);
    yMax_ = s16At(head, 42);
    locFormat_ = s16At(head, 50);
    glyphCount_ = int(u16At(maxp, 4));
    ascent_ = s16At(hhea, 4);
    descent_ = s16At(hhea, 6);
    metricCount_ = int(u16At(hhea, 34));
    // The shift leaves 0 only for formats 0 and 1; a negative format stays negative and is refused
    // as well.
    if (unitsPerEm_ < 16 || unitsPerEm_ > 16384 || glyphCount_ == 0 || (locFormat_ >> 1) != 0) {
        why = "its head or maxp table is damaged";
        return false;
    }
    // At least one metric must exist, because advance falls back on entry metricCount_ - 1. Each
    // entry takes 4 bytes, the advance first.
    if (metricCount_ == 0 || metricCount_ > glyphCount_ ||
        need("hmtx", uint32_t(metricCount_) * 4).empty())
        return (why = "its hmtx table is missing or cut short", false);
    // One entry more than there are glyphs: a glyph ends where the next one starts, so the last
    // glyph needs an end too.
    if (need("loca", uint32_t(glyphCount_ + 1) * (locFormat_ ? 4 : 2)).empty()) return false;
    if (table("glyf") == nullptr) return (why = "its glyf table is missing", false);
    // The ascent stands in for the capital height unless an OS/2 table of version 2 or later gives
    // one.
    capHeight_ = ascent_;
    if (const Table* os2 = table("OS/2")) {
        const std::string_view t = d.substr(os2->offset, os2->length);
        if (t.size() >= 6) weight_ = int(u16At(t, 4));
        if (u16At(t, 0) >= 2 && t.size() >= 90) capHeight_ = s16At(t, 88);
    }
    if (const Table* post = table("post"); post != nullptr && post->length >= 16) {
        const std::string_view t = d.substr(post->offset, post->length);
        // A signed 16.16 fixed-point number: 0xFFF40000 gives -12.0.
        italicAngle_ = int32_t(u32At(t, 4)) / 65536.0;
        fixedPitch_ = u32At(t, 12) != 0;
    }
    // The Unicode subtable: the full repertoire of format 12 first, else the basic plane's
    // format 4.
    int best = 0;
    const uint32_t subtables = u16At(cmap, 2);
    for (uint32_t i = 0; i < subtables && 4 + uint64_t(i) * 8 + 8 <= cmap.size(); ++i) {
        const uint32_t platform = u16At(cmap, 4 + i * 8), encoding = u16At(cmap, 6 + i * 8);
        const uint32_t offset = u32At(cmap, 8 + i * 8);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode || uint64_t(offset) + 8 > cmap.size()) continue;
        const int format = int(u16At(cmap, offset));
        const uint64_t length = format == 12 ? u32At(cmap, offset + 4) : u16At(cmap, offset + 2);
        // Every entry a lookup reads lies inside the subtable.
        const uint64_t entries = format == 12 ? 16 + uint64_t(u32At(cmap, offset + 12)) * 12
                                              : 16 + uint64_t(u16At(cmap, offset + 6) / 2) * 8;
        // The entries of a format 4 table take 16 bytes plus 8 for each segment, so three segments
        // need a length of at least 40. In format 12 each group takes 12 bytes after a header of
        // 16.
        if ((format != 4 && format != 12) || length < entries || offset + length > cmap.size())
            continue;
        const int rank = format == 12 ? 2 : 1;
        // The strict comparison keeps the first of several subtables of equal rank.
        if (rank > best) {
            best = rank;
            cmapFormat_ = format;
            // Kept as an offset and not as a pointer, so it stays right when the object and its
            // bytes_ are copied or moved.
            cmapOffset_ = cmap.data() - d.data() + offset;
        }
    }
    if (best == 0) {
        why = "it has no Unicode cmap of format 4 or 12";
        return false;
    }
    postscriptName_.clear();
    if (const Table* name = table("name")) {
        const std::string_view t = d.substr(name->offset, name->length);
        const uint32_t records = u16At(t, 2), strings = u16At(t, 4);
        for (uint32_t i = 0; i < records && 6 + uint64_t(i) * 12 + 12 <= t.size(); ++i) {
            const uint64_t at = 6 + uint64_t(i) * 12;
            const uint32_t platform = u16At(t, at), id = u16At(t, at + 6);
            const uint64_t length = u16At(t, at + 8), offset = strings + u16At(t, at + 10);
            // Name id 6 is the PostScript name. Platform 3 stores it in 16-bit units, platform 1
            // in single bytes; a record that leaves nothing after filtering lets the search go on.
            if (id != 6 || (platform != 1 && platform != 3) || offset + length > t.size()) continue;
            postscriptName_ = pdfNameOf(t.substr(offset, length), platform == 3);
            if (!postscriptName_.empty()) break;
        }
    }
    return true;
}

// Glyphs past the last metric share its advance, as in fixed-pitch fonts: with 3 metrics, glyph 10
// reads entry 2, at byte 8.
int FontFile::advance(uint16_t glyph) const {
    const Table* hmtx = table("hmtx");
    const int metric = std::min<int>(glyph, metricCount_ - 1);
    return int(u16At(std::string_view(bytes_).substr(hmtx->offset, hmtx->length), metric * 4));
}

uint16_t FontFile::glyphOf(char32_t c) const {
    const std::string_view d = std::string_view(bytes_).substr(cmapOffset_);
    uint32_t glyph = 0;
    if (cmapFormat_ == 12) {
        const uint32_t groups = u32At(d, 12);
        for (uint32_t i = 0; i < groups; ++i) {
            const uint64_t at = 16 + uint64_t(i) * 12;
            const uint32_t first = u32At(d, at), last = u32At(d, at + 4);
            if (c >= first && c <= last) {
                // Glyph numbers run on through a group: if it starts at 0x41 with glyph 36,
                // character 0x43 gets 38.
                glyph = u32At(d, at + 8) + (c - first);
                break;
            }
        }
    } else if (c <= 0xFFFF) {
        // The field holds twice the segment count. Four parallel arrays follow: last characters at
        // 14, then after 2 bytes of padding the first characters, deltas and range offsets, each 2
        // bytes per segment.
        const uint64_t segments = u16At(d, 6) / 2;
        for (uint64_t i = 0; i < segments; ++i) {
            const uint32_t last = u16At(d, 14 + i * 2);
            const uint32_t first = u16At(d, 16 + segments * 2 + i * 2);
            if (c > last || c < first) continue;
            const uint32_t delta = u16At(d, 16 + segments * 4 + i * 2);
            const uint64_t rangeAt = 16 + segments * 6 + i * 2;
            const uint32_t range = u16At(d, rangeAt);
            if (range == 0) {
                // The sum wraps at 16 bits, which is how a delta lowers a number: 0x41 with delta
                // 0xFFE3 gives 0x24.
                glyph = (c + delta) & 0xFFFF;
            } else {
                // The range offset counts bytes from its own place in the array, hence rangeAt in
                // the sum. The target may lie outside the entries that read checked; past the end
                // of the file u16At gives 0, the missing glyph. A 0 found here takes no delta.
                glyph = u16At(d, rangeAt + range + (c - first) * 2);
                if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
            }
            break;
        }
    }
    // A number the font has no glyph for becomes 0, so the result can index hmtx and loca.
    return glyph < uint32_t(glyphCount_) ? uint16_t(glyph) : 0;
}

uint32_t FontFile::glyphStart(uint32_t glyph) const {
    const Table* loca = table("loca");
    const std::string_view t = std::string_view(bytes_).substr(loca->offset, loca->length);
    // The short format stores half the offset: an entry of 150 means byte 300. The glyph may equal
    // glyphCount_, which reads the closing entry.
    return locFormat_ ? u32At(t, uint64_t(glyph) * 4) : u16At(t, uint64_t(glyph) * 2) * 2;
}

std::string_view FontFile::outline(uint16_t glyph) const {
    if (glyph >= glyphCount_) return {};
    const Table* glyfTable = table("glyf");
    const std::string_view glyf =
        std::string_view(bytes_).substr(glyfTable->offset, glyfTable->length);
    const uint32_t from = glyphStart(glyph), to = glyphStart(glyph + 1u);
    // Equal offsets mark a glyph without an outline; offsets that run backwards or past glyf give
    // the same empty result.
    return from < to && to <= glyf.size() ? glyf.substr(from, to - from) : std::string_view();
}

std::string FontFile::withOnlyGlyphs(const std::vector<bool>& used) const {
    // The glyphs kept: those used, the missing glyph, and the parts of composite glyphs.
    std::vector<bool> keep(size_t(glyphCount_), false);
    std::vector<uint32_t> todo{0};
    for (size_t g = 0; g < used.size() && g < keep.size(); ++g)
        if (used[g]) todo.push_back(uint32_t(g));
    while (!todo.empty()) {
        const uint32_t g = todo.back();
        todo.pop_back();
        // A glyph can be queued more than once, and composites may refer to each other in a
        // circle; this test makes the walk end.
        if (keep[g]) continue;
        keep[g] = true;
        const std::string_view o = outline(uint16_t(g));
        // A negative contour count marks a composite glyph, whose part records follow the 10-byte
        // header.
        if (o.size() < 10 || s16At(o, 0) >= 0) continue;
        for (uint64_t at = 10; at + 4 <= o.size();) {
            const uint32_t flags = u16At(o, at), part = u16At(o, at + 2);
            if (part < keep.size() && !keep[part]) todo.push_back(part);
            // Flag 1 means two 16-bit arguments instead of two bytes. After them come one scale (2
            // bytes), two scales (4) or a 2x2 matrix (8). With flags 0x21 the record takes 8 bytes
            // and another follows, as 0x20 is set.
            at += 4 + ((flags & 1) ? 4 : 2);
            at += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
            if (!(flags & 0x20)) break;
        }
    }
    std::string newGlyf, newLoca;
    for (uint32_t g = 0; g < uint32_t(glyphCount_); ++g) {
        // Written before the glyph is skipped, so a dropped glyph has the same start as the next
        // one and reads as empty while the numbering stays.
        put32(newLoca, uint32_t(newGlyf.size()));
        if (!keep[g]) continue;
        newGlyf.append(outline(uint16_t(g)));
        newGlyf.resize((newGlyf.size() + 3) & ~size_t(3), '\0');
    }
    put32(newLoca, uint32_t(newGlyf.size()));
    const Table* headTable = table("head");
    std::string head = bytes_.substr(headTable->offset, headTable->length);
    std::memset(&head[8], 0, 4);  // the file's checksum adjustment, no longer right
    // Must agree with newLoca, which is written in 32-bit offsets whatever format the source font
    // had.
    head[50] = 0;
    head[51] = 1;  // long offsets in loca
    // The tables in the order of their tags, as the directory must list them.
    const char* const kept[] = {"cmap", "cvt ", "fpgm", "glyf", "head",
                                "hhea", "hmtx", "loca", "maxp", "prep"};
    // The views point into newGlyf, newLoca, head and bytes_, so none of these may change until
    // the file is put together.
    std::vector<std::pair<uint32_t, std::string_view>> out;
    for (const char* tag : kept) {
        std::string_view data;
        if (std::strcmp(tag, "glyf") == 0) {
            data = newGlyf;
        } else if (std::strcmp(tag, "loca") == 0) {
            data = newLoca;
        } else if (std::strcmp(tag, "head") == 0) {
            data = head;
        } else if (const Table* t = table(tag)) {
            data = std::string_view(bytes_).substr(t->offset, t->length);
        } else {
            // Tables that read does not insist on, such as "cvt ", "fpgm" and "prep", are left out
            // when the font has none.
            continue;
        }
        out.emplace_back(tagOf(tag), data);
    }
    std::string file;
    const uint32_t n = uint32_t(out.size());
    // The directory's search fields come from the largest power of two not above n: ten tables
    // give power 8 and log 3, written as 128, 3 and 32.
    uint32_t power = 1, log = 0;
    while (power * 2 <= n)
        power *= 2, ++log;
    put32(file, 0x00010000);
    put16(file, n);
    put16(file, power * 16);
    put16(file, log);
    put16(file, n * 16 - power * 16);
    uint32_t offset = 12 + n * 16;
    for (const auto& [tag, data] : out) {
        put32(file, tag);
        put32(file, checksumOf(data));
        put32(file, offset);
        put32(file, uint32_t(data.size()));
        // The directory records the true length, but the next offset is rounded up to 4. The
        // padding in the loop below must round the same way, or the offsets would miss their
        // tables.
        offset += (uint32_t(data.size()) + 3) & ~3u;
    }
    for (const auto& entry : out) {
        file.append(entry.second);
        file.resize((file.size() + 3) & ~size_t(3), '\0');
    }
    return file;
}

bool loadFontFile(const std::string& path, FontFile& font, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::string why = "it cannot be opened";
    if (in) {
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        why = "it cannot be read whole";
        // On failure read puts its own reason in why, which then goes into the error text.
        if (!in.bad() && font.read(std::move(bytes), why)) return true;
    }
    error = "the font " + path + " cannot be read (" + why + ")";
    return false;
}

}  // namespace print
