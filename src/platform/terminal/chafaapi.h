// libchafa, loaded when the terminal first shows graphics-mode pixels: the functions the back
// end uses of it, with the one of glib that frees the text it prints.
#pragma once

#include <chafa.h>

#include <string>

namespace platform {

struct ChafaApi {
    decltype(&::chafa_canvas_config_new) canvasConfigNew = nullptr;
    decltype(&::chafa_canvas_config_set_canvas_mode) canvasConfigSetCanvasMode = nullptr;
    decltype(&::chafa_canvas_config_set_cell_geometry) canvasConfigSetCellGeometry = nullptr;
    decltype(&::chafa_canvas_config_set_geometry) canvasConfigSetGeometry = nullptr;
    decltype(&::chafa_canvas_config_set_pixel_mode) canvasConfigSetPixelMode = nullptr;
    decltype(&::chafa_canvas_config_set_symbol_map) canvasConfigSetSymbolMap = nullptr;
    decltype(&::chafa_canvas_config_unref) canvasConfigUnref = nullptr;
    decltype(&::chafa_canvas_draw_all_pixels) canvasDrawAllPixels = nullptr;
    decltype(&::chafa_canvas_get_char_at) canvasGetCharAt = nullptr;
    decltype(&::chafa_canvas_get_colors_at) canvasGetColorsAt = nullptr;
    decltype(&::chafa_canvas_new) canvasNew = nullptr;
    decltype(&::chafa_canvas_print) canvasPrint = nullptr;
    decltype(&::chafa_canvas_unref) canvasUnref = nullptr;
    decltype(&::chafa_set_n_threads) setNThreads = nullptr;
    decltype(&::chafa_symbol_map_add_by_tags) symbolMapAddByTags = nullptr;
    decltype(&::chafa_symbol_map_new) symbolMapNew = nullptr;
    decltype(&::chafa_symbol_map_unref) symbolMapUnref = nullptr;
    decltype(&::chafa_term_db_get_default) termDbGetDefault = nullptr;
    decltype(&::chafa_term_db_get_fallback_info) termDbGetFallbackInfo = nullptr;
    decltype(&::chafa_term_info_unref) termInfoUnref = nullptr;
    decltype(&::g_string_free) stringFree = nullptr;
};

// The library's functions, loaded on the first call; null when it cannot be loaded, and then
// `error` says why (every later call says the same).
const ChafaApi* chafaApi(std::string& error);

}  // namespace platform
