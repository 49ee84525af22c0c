// libpng, loaded when the first picture is written (a screenshot, a picture for kitty): the
// functions the stand-in PC uses of it.
#pragma once

#include <png.h>

#include <string>

namespace platform {

struct PngApi {
    decltype(&::png_create_info_struct) createInfoStruct = nullptr;
    decltype(&::png_create_write_struct) createWriteStruct = nullptr;
    decltype(&::png_destroy_write_struct) destroyWriteStruct = nullptr;
    decltype(&::png_get_io_ptr) getIoPtr = nullptr;
    decltype(&::png_image_write_to_memory) imageWriteToMemory = nullptr;
    decltype(&::png_set_IHDR) setIhdr = nullptr;
    decltype(&::png_set_longjmp_fn) setLongjmpFn = nullptr;
    decltype(&::png_set_write_fn) setWriteFn = nullptr;
    decltype(&::png_write_end) writeEnd = nullptr;
    decltype(&::png_write_info) writeInfo = nullptr;
    decltype(&::png_write_row) writeRow = nullptr;
};

// The library's functions, loaded on the first call; null when it cannot be loaded, and then
// `error` says why (every later call says the same).
const PngApi* pngApi(std::string& error);

}  // namespace platform
