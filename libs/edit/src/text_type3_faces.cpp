// The machine's Japanese face for Type3 glyphs when the build carries none: Noto Sans CJK JP
// Regular, found through fontconfig and cut out of its font collection once per run.

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

#include "folium/edit/text_type3.hpp"
#include "folium/fonts/sfnt.hpp"

namespace folium_edit::text {

namespace {

namespace fs = std::filesystem;
using folium_fonts::loom::LoomFont;
using folium_fonts::sfnt::u16;
using folium_fonts::sfnt::u32;

// The collection is some 20 MiB; anything far larger is not the file we look for.
constexpr std::uintmax_t FILE_LIMIT = 96u * 1024 * 1024;

struct Found {
  std::string file;
  int index = 0;
};

std::optional<Found> find_face() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return std::nullopt;
  std::optional<Found> found;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* fields = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  if (pattern != nullptr && fields != nullptr) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Noto Sans CJK JP"));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>("Regular"));
    if (FcFontSet* set = FcFontList(config, pattern, fields)) {
      for (int i = 0; i < set->nfont && !found; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        int index = 0;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        found = Found{reinterpret_cast<const char*>(file), index};
      }
      FcFontSetDestroy(set);
    }
  }
  if (fields != nullptr) FcObjectSetDestroy(fields);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::string& file) {
  std::error_code ec;
  const fs::path path(file);
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size < 12 || size > FILE_LIMIT) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return std::nullopt;
  return bytes;
}

// Face `index` of a collection as a font file of its own (the outline reader takes single
// fonts only); a single font stays as it is.
std::optional<std::vector<std::uint8_t>> single_face(std::vector<std::uint8_t> file, int index) {
  const folium_fonts::sfnt::Bytes b(file);
  if (folium_fonts::sfnt::is_single_font(b)) return index == 0 ? std::optional(std::move(file)) : std::nullopt;
  if (b.size() < 12 || u32(b, 0) != folium_fonts::sfnt::tag("ttcf")) return std::nullopt;
  const std::uint32_t count = u32(b, 8);
  if (index < 0 || static_cast<std::uint32_t>(index) >= count) return std::nullopt;
  const std::size_t at = u32(b, 12 + 4 * static_cast<std::size_t>(index));
  if (at + 12 > b.size()) return std::nullopt;
  const std::size_t tables = u16(b, at + 4);
  if (at + 12 + 16 * tables > b.size()) return std::nullopt;

  std::vector<std::uint8_t> out(b.begin() + static_cast<std::ptrdiff_t>(at),
                                b.begin() + static_cast<std::ptrdiff_t>(at + 12 + 16 * tables));
  const auto put32 = [&out](std::size_t where, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[where + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  for (std::size_t t = 0; t < tables; ++t) {
    const std::size_t record = at + 12 + 16 * t;
    const std::size_t offset = u32(b, record + 8);
    const std::size_t length = u32(b, record + 12);
    if (offset > b.size() || length > b.size() - offset) return std::nullopt;
    while (out.size() % 4 != 0) out.push_back(0);
    put32(12 + 16 * t + 8, static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(offset),
               b.begin() + static_cast<std::ptrdiff_t>(offset + length));
  }
  return out;
}

}  // namespace

std::optional<LoomFont> system_japanese_face() {
  static std::once_flag once;
  static std::optional<LoomFont> face;
  std::call_once(once, [] {
    const auto found = find_face();
    if (!found) return;
    auto bytes = read_file(found->file);
    if (!bytes) return;
    auto single = single_face(std::move(*bytes), found->index);
    if (!single) return;
    face = LoomFont{"Noto Sans CJK JP", "Regular", {"Jpan"},
                    std::make_shared<const std::vector<std::uint8_t>>(std::move(*single))};
  });
  return face;
}

}  // namespace folium_edit::text
