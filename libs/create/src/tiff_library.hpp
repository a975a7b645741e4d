#pragma once
// The system's libtiff, loaded the first time a TIFF image is read: linked into the program,
// it and the half-dozen compression libraries it needs were mapped and relocated at every
// start, although most sessions never read a TIFF file.

#include <tiffio.h>

namespace folium_create::libtiff {

// The functions the TIFF reader and writer call, taken from the loaded library.
struct Library {
  decltype(&::TIFFOpenOptionsAlloc) open_options_alloc;
  decltype(&::TIFFOpenOptionsFree) open_options_free;
  decltype(&::TIFFOpenOptionsSetMaxSingleMemAlloc) open_options_set_max_single_mem_alloc;
  decltype(&::TIFFOpenOptionsSetErrorHandlerExtR) open_options_set_error_handler;
  decltype(&::TIFFOpenOptionsSetWarningHandlerExtR) open_options_set_warning_handler;
  decltype(&::TIFFClientOpenExt) client_open;
  decltype(&::TIFFClose) close;
  decltype(&::TIFFGetField) get_field;
  decltype(&::TIFFGetFieldDefaulted) get_field_defaulted;
  decltype(&::TIFFIsTiled) is_tiled;
  decltype(&::TIFFScanlineSize) scanline_size;
  decltype(&::TIFFReadScanline) read_scanline;
  decltype(&::TIFFReadDirectory) read_directory;
  decltype(&::TIFFSetField) set_field;
  decltype(&::TIFFWriteScanline) write_scanline;
};

// The library, loaded once for the process (thread-safe); null when the system's libtiff
// cannot be loaded or lacks one of the functions, and then on every later call too.
const Library* library();

}  // namespace folium_create::libtiff
