// libchafa opened on first use.
#include "platform/terminal/chafaapi.h"

#include "platform/library.h"

namespace platform {

namespace {

// Loads the picture library at run time and fills a table of function pointers from it, so the
// program can start on a machine without it. The first request opens the library and binds the
// whole table; the outcome, good or bad, is kept for the life of the process. Callers get either a
// complete table or null with a reason.
constexpr const char* chafaLibrary = "libchafa.so.0";

// Stops at the first name that cannot be bound and returns false, leaving the rest of the table
// null. A function added to ChafaApi must be bound here too, or its pointer stays null although
// loading succeeds.
bool bindAll(void* library, ChafaApi& api) {
    return bindFunction(library, "chafa_canvas_config_new", api.canvasConfigNew) &&
           bindFunction(library, "chafa_canvas_config_set_canvas_mode",
                        api.canvasConfigSetCanvasMode) &&
           bindFunction(library, "chafa_canvas_config_set_cell_geometry",
                        api.canvasConfigSetCellGeometry) &&
           bindFunction(library, "chafa_canvas_config_set_geometry", api.canvasConfigSetGeometry) &&
           bindFunction(library, "chafa_canvas_config_set_pixel_mode",
                        api.canvasConfigSetPixelMode) &&
           bindFunction(library, "chafa_canvas_config_set_symbol_map",
                        api.canvasConfigSetSymbolMap) &&
           bindFunction(library, "chafa_canvas_config_unref", api.canvasConfigUnref) &&
           bindFunction(library, "chafa_canvas_draw_all_pixels", api.canvasDrawAllPixels) &&
           bindFunction(library, "chafa_canvas_get_char_at", api.canvasGetCharAt) &&
           bindFunction(library, "chafa_canvas_get_colors_at", api.canvasGetColorsAt) &&
           bindFunction(library, "chafa_canvas_new", api.canvasNew) &&
           bindFunction(library, "chafa_canvas_print", api.canvasPrint) &&
           bindFunction(library, "chafa_canvas_unref", api.canvasUnref) &&
           bindFunction(library, "chafa_set_n_threads", api.setNThreads) &&
           bindFunction(library, "chafa_symbol_map_add_by_tags", api.symbolMapAddByTags) &&
           bindFunction(library, "chafa_symbol_map_new", api.symbolMapNew) &&
           bindFunction(library, "chafa_symbol_map_unref", api.symbolMapUnref) &&
           bindFunction(library, "chafa_term_db_get_default", api.termDbGetDefault) &&
           bindFunction(library, "chafa_term_db_get_fallback_info", api.termDbGetFallbackInfo) &&
           bindFunction(library, "chafa_term_info_unref", api.termInfoUnref) &&
           // glib comes with libchafa, and the handle finds its functions too.
           bindFunction(library, "g_string_free", api.stringFree);
}

}  // namespace

const ChafaApi* chafaApi(std::string& error) {
    static std::string failure;
    // A static initializer runs once, even with several threads calling, so a failed load is not
    // tried again. The lambda writes to failure, which therefore has to be declared before it.
    static const ChafaApi* loaded = [] {
        // Static, so the pointer handed out stays valid after the lambda returns.
        static ChafaApi api;
        void* library = openLibrary(chafaLibrary, "picture library libchafa", "libchafa0", failure);
        if (library == nullptr) return static_cast<const ChafaApi*>(nullptr);
        if (!bindAll(library, api)) {
            failure = std::string("the picture library ") + chafaLibrary +
                      " is too old to draw pictures in the terminal";
            return static_cast<const ChafaApi*>(nullptr);
        }
        return static_cast<const ChafaApi*>(&api);
    }();
    // On success the caller's string is left untouched.
    if (loaded == nullptr) error = failure;
    return loaded;
}

}  // namespace platform
