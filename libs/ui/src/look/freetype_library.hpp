#pragma once
// A FreeType library for the fonts the interface reads itself (to tell which faces draw a
// character): one a thread, since a FreeType library and its faces serve one thread at a
// time. Null where FreeType could not start.

#include <ft2build.h>
#include FT_FREETYPE_H

namespace folium_ui::look {

struct FreeTypeLibrary {
  FT_Library lib = nullptr;
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  }
  ~FreeTypeLibrary() {
    if (lib != nullptr) FT_Done_FreeType(lib);
  }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

}  // namespace folium_ui::look
