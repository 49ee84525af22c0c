// libpng opened on first use.
#include "platform/pngapi.h"

#include "platform/library.h"

namespace platform {

namespace {

// The library the headers were written for.
static_assert(PNG_LIBPNG_VER_SONUM == 16, "the headers are not those of libpng 1.6");
// The number in this name has to agree with the one asserted above, since calls go through types
// taken from the headers.
constexpr const char* pngLibrary = "libpng16.so.16";

// Stops at the first function the library lacks, leaving that member and those after it null, so a
// false result means the table must not be used.
bool bindAll(void* library, PngApi& api) {
    return bindFunction(library, "png_create_info_struct", api.createInfoStruct) &&
           bindFunction(library, "png_create_write_struct", api.createWriteStruct) &&
           bindFunction(library, "png_destroy_write_struct", api.destroyWriteStruct) &&
           bindFunction(library, "png_get_io_ptr", api.getIoPtr) &&
           bindFunction(library, "png_image_write_to_memory", api.imageWriteToMemory) &&
           bindFunction(library, "png_set_IHDR", api.setIhdr) &&
           bindFunction(library, "png_set_longjmp_fn", api.setLongjmpFn) &&
           bindFunction(library, "png_set_write_fn", api.setWriteFn) &&
           bindFunction(library, "png_write_end", api.writeEnd) &&
           bindFunction(library, "png_write_info", api.writeInfo) &&
           bindFunction(library, "png_write_row", api.writeRow);
}

}  // namespace

const PngApi* pngApi(std::string& error) {
    // Outlives the first call because the loading below runs only once, while every later call
    // still has to report the same reason.
    static std::string failure;
    // A static initialiser runs once, even with several threads calling, and a null result is kept
    // too: a failed load is not tried again.
    static const PngApi* loaded = [] {
        // Static, as its address is handed out after the lambda has returned.
        static PngApi api;
        void* library =
            openLibrary(pngLibrary, "PNG library that writes pictures", "libpng16-16", failure);
        if (library == nullptr) return static_cast<const PngApi*>(nullptr);
        if (!bindAll(library, api)) {
            failure =
                std::string("the PNG library ") + pngLibrary + " is too old to write pictures";
            return static_cast<const PngApi*>(nullptr);
        }
        return static_cast<const PngApi*>(&api);
    }();
    // On success the caller's string is left as it was, so the result tells failure, not the text.
    if (loaded == nullptr) error = failure;
    return loaded;
}

}  // namespace platform
