/*
 * Looks up libtiff's functions by name at run time and hands them out as one table of typed
 * pointers. The loader pairs exported names with the table's members, and the accessor passes that
 * loader to a run-once helper, so callers share one table and go through its pointers instead of
 * linked symbols.
 */
#include "tiff_library.hpp"

#include <optional>

#include "folium/platform/loaded_library.hpp"

namespace folium_create::libtiff {
namespace {

std::optional<Library> load() {
  // The soname of the libtiff the program is built against.
  return folium_platform::loaded_library::table<Library>(
      "libtiff.so.6", [](Library& lib, const auto& take) {
        // The name is only a string and the member's type comes from the header, so the compiler
        // can't notice a name paired with another function's member.
        take("TIFFOpenOptionsAlloc", lib.open_options_alloc);
        take("TIFFOpenOptionsFree", lib.open_options_free);
        take("TIFFOpenOptionsSetMaxSingleMemAlloc", lib.open_options_set_max_single_mem_alloc);
        take("TIFFOpenOptionsSetErrorHandlerExtR", lib.open_options_set_error_handler);
        take("TIFFOpenOptionsSetWarningHandlerExtR", lib.open_options_set_warning_handler);
        take("TIFFClientOpenExt", lib.client_open);
        take("TIFFClose", lib.close);
        take("TIFFGetField", lib.get_field);
        take("TIFFGetFieldDefaulted", lib.get_field_defaulted);
        take("TIFFIsTiled", lib.is_tiled);
        take("TIFFScanlineSize", lib.scanline_size);
        take("TIFFReadScanline", lib.read_scanline);
        take("TIFFReadDirectory", lib.read_directory);
        take("TIFFSetField", lib.set_field);
        take("TIFFWriteScanline", lib.write_scanline);
      });
}

}  // namespace

const Library* library() { return folium_platform::loaded_library::once<load>(); }

}  // namespace folium_create::libtiff
