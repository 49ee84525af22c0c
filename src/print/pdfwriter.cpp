// Objects, streams and the cross-reference table of a PDF file; deflate through zlib.
#include "print/pdfwriter.h"

#include <dlfcn.h>
#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace print {

namespace {

// A chunk of this size goes to the sink once it is full, so that the file is never held whole.
constexpr size_t chunkSize = 2 * 1024;

// zlib is loaded when the first PDF is made, so that every other run starts without it.
struct ZlibApi {
    decltype(&::deflateInit2_) init2 = nullptr;
    decltype(&::deflate) deflate = nullptr;
    decltype(&::deflateEnd) end = nullptr;
    decltype(&::deflateBound) bound = nullptr;
};

ZlibApi zlib;

template <class Function>
bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

}  // namespace

bool Deflate::load(std::string& error) {
    if (zlib.deflate != nullptr) return true;
    void* library = ::dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        error = std::string("the zlib library that compresses PDF pages cannot be loaded (") +
                (why ? why : "not found") + "); install Debian's zlib1g";
        return false;
    }
    ZlibApi api;
    if (!bind(library, "deflateInit2_", api.init2) || !bind(library, "deflate", api.deflate) ||
        !bind(library, "deflateEnd", api.end) || !bind(library, "deflateBound", api.bound)) {
        error = "the zlib library found is too old to compress PDF pages";
        return false;
    }
    zlib = api;
    return true;
}

void Deflate::compress(std::string_view data, int level, std::string& out) {
    z_stream z{};
    // A page's content is a few kilobytes: a smaller hash than zlib's usual clears faster
    // for each page and compresses it as well.
    zlib.init2(&z, level, Z_DEFLATED, 15, data.size() < 64 * 1024 ? 7 : 8, Z_DEFAULT_STRATEGY,
               ZLIB_VERSION, int(sizeof z));
    out.resize(zlib.bound(&z, uLong(data.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // The bound holds the whole result, so one call with Z_FINISH ends the stream.
    zlib.deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    zlib.end(&z);
}

void appendNumber(std::string& out, double value) {
    long long thousandths = std::llround(value * 1000);
    if (thousandths < 0) {
        out.push_back('-');
        thousandths = -thousandths;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, thousandths / 1000).ptr;
    out.append(digits, end);
    int fraction = int(thousandths % 1000);
    if (fraction == 0) return;
    out.push_back('.');
    for (int unit = 100; fraction != 0; unit /= 10) {
        out.push_back(char('0' + fraction / unit));
        fraction %= unit;
    }
}

PdfWriter::PdfWriter(const PdfSink& sink) : sink_(sink) {
    // The second line's bytes above 127 tell file transfers that the file is binary.
    out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
}

int PdfWriter::reserve() {
    offsets_.push_back(0);
    return int(offsets_.size() - 1);
}

void PdfWriter::beginObject(int number) {
    offsets_[size_t(number)] = sent_ + out_.size();
    out_ += std::to_string(number);
    out_ += " 0 obj\n";
}

void PdfWriter::endObject() {
    out_ += "\nendobj\n";
    flushIfFull();
}

void PdfWriter::stream(int number, std::string_view entries, std::string_view data) {
    beginObject(number);
    out_ += "<< ";
    out_ += entries;
    out_ += " /Length ";
    out_ += std::to_string(data.size());
    out_ += " >>\nstream\n";
    while (!data.empty()) {
        const size_t room = out_.size() < chunkSize ? chunkSize - out_.size() : 0;
        out_.append(data.substr(0, room));
        data.remove_prefix(std::min(room, data.size()));
        flushIfFull();
    }
    out_ += "\nendstream";
    endObject();
}

void PdfWriter::finish(int catalog, int info) {
    const uint64_t xref = sent_ + out_.size();
    out_ += "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    char entry[24];
    for (size_t i = 1; i < offsets_.size(); ++i) {
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offsets_[i]));
        out_ += entry;
        flushIfFull();
    }
    out_ += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " +
            std::to_string(catalog) + " 0 R /Info " + std::to_string(info) +
            " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    sent_ += out_.size();
    sink_(out_);
    out_.clear();
}

void PdfWriter::flushIfFull() {
    if (out_.size() < chunkSize) return;
    sent_ += out_.size();
    sink_(out_);
    out_.clear();
}

}  // namespace print
