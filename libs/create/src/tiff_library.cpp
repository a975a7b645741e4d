#include "tiff_library.hpp"

#include <optional>

#include "folium/platform/loaded_library.hpp"

namespace folium_create::libtiff {
namespace {

using folium_platform::loaded_library::take;

std::optional<Library> load() {
  // The soname of the libtiff the program is built against.
  void* handle = folium_platform::loaded_library::open("libtiff.so.6");
  if (handle == nullptr) return std::nullopt;
  Library lib{};
  const bool all =
      take(handle, "TIFFOpenOptionsAlloc", lib.open_options_alloc) &&
      take(handle, "TIFFOpenOptionsFree", lib.open_options_free) &&
      take(handle, "TIFFOpenOptionsSetMaxSingleMemAlloc",
           lib.open_options_set_max_single_mem_alloc) &&
      take(handle, "TIFFOpenOptionsSetErrorHandlerExtR", lib.open_options_set_error_handler) &&
      take(handle, "TIFFOpenOptionsSetWarningHandlerExtR", lib.open_options_set_warning_handler) &&
      take(handle, "TIFFClientOpenExt", lib.client_open) && take(handle, "TIFFClose", lib.close) &&
      take(handle, "TIFFGetField", lib.get_field) &&
      take(handle, "TIFFGetFieldDefaulted", lib.get_field_defaulted) &&
      take(handle, "TIFFIsTiled", lib.is_tiled) &&
      take(handle, "TIFFScanlineSize", lib.scanline_size) &&
      take(handle, "TIFFReadScanline", lib.read_scanline) &&
      take(handle, "TIFFReadDirectory", lib.read_directory) &&
      take(handle, "TIFFSetField", lib.set_field) &&
      take(handle, "TIFFWriteScanline", lib.write_scanline);
  if (!all) return std::nullopt;
  return lib;
}

}  // namespace

const Library* library() { return folium_platform::loaded_library::once<load>(); }

}  // namespace folium_create::libtiff
