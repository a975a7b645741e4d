/*
 * Finds fonts installed on the machine through fontconfig and hands them out as faces whose bytes
 * form a single font file. face() picks the row of WANTED for a script, takes that row's lock and
 * reuses the bytes if a font still holds them; otherwise load() reads the located file and cuts
 * the wanted face out of a collection. The row number also indexes the locations and the cache, so
 * these arrays must keep the same order. Locations are looked up once per process, whereas the
 * bytes are read again after their last holder is gone.
 */
#include "folium/fonts/machine_faces.hpp"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "folium/fonts/sfnt.hpp"

namespace folium_fonts::machine {

namespace {

namespace fs = std::filesystem;
using loom::LoomFont;
using sfnt::u16;
using sfnt::u32;

// The CJK collection is some 20 MiB; anything far larger is not the file we look for.
constexpr std::uintmax_t FILE_LIMIT = 96u * 1024 * 1024;

struct Wanted {
  std::string_view script;
  const char* family;
};

// face() stops at the first row that matches, so a second row for the same script would not be
// reached.
constexpr std::array<Wanted, 3> WANTED{{
    {"Arab", "Noto Naskh Arabic"},
    {"Thai", "Noto Sans Thai"},
    {"Jpan", "Noto Sans CJK JP"},
}};

struct Location {
  std::string file;
  int index = 0;
};

// Lists the installed fonts that match the family and the style. FcFontList does not substitute a
// similar font, so a family that is not installed gives nothing.
std::optional<Location> locate(FcConfig* config, const char* family) {
  std::optional<Location> found;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* fields = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  if (pattern != nullptr && fields != nullptr) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>("Regular"));
    if (FcFontSet* set = FcFontList(config, pattern, fields)) {
      for (int i = 0; i < set->nfont && !found; ++i) {
        FcChar8* file = nullptr;
        // An entry without a file name is skipped, and the first one with a file ends the loop.
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        int index = 0;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        // The file name belongs to the font set, so it has to be copied before the set is
        // destroyed.
        found = Location{reinterpret_cast<const char*>(file), index};
      }
      FcFontSetDestroy(set);
    }
  }
  if (fields != nullptr) FcObjectSetDestroy(fields);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  return found;
}

// Loading fontconfig's configuration costs a scan of its caches, so every face is located
// in one go.
const std::array<std::optional<Location>, WANTED.size()>& locations() {
  // The result is kept even when it is empty, so a font installed while the process runs is not
  // noticed.
  static const auto all = [] {
    std::array<std::optional<Location>, WANTED.size()> out;
    // A configuration separate from fontconfig's current one, so it can be destroyed here without
    // touching other users.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return out;
    for (std::size_t i = 0; i < WANTED.size(); ++i) out[i] = locate(config, WANTED[i].family);
    FcConfigDestroy(config);
    return out;
  }();
  return all;
}

std::optional<std::vector<std::uint8_t>> read_whole(const std::string& file) {
  std::error_code ec;
  const fs::path path(file);
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(path, ec);
  // The size is checked before the buffer is allocated, and the lower bound is the length of a
  // font header.
  if (ec || size < 12 || size > FILE_LIMIT) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  // Fails when fewer bytes arrive than the size promised, for example because the file shrank in
  // between.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return std::nullopt;
  return bytes;
}

// Face `index` of a collection as a font file of its own (the outline reader and the
// shaper's checks take single fonts only); a single font stays as it is.
std::optional<std::vector<std::uint8_t>> single_face(std::vector<std::uint8_t> file, int index) {
  const sfnt::Bytes b(file);
  // A single font has only the index 0. Once the file is moved out, b must no longer be used.
  if (sfnt::is_single_font(b)) return index == 0 ? std::optional(std::move(file)) : std::nullopt;
  if (b.size() < 12 || u32(b, 0) != sfnt::tag("ttcf")) return std::nullopt;
  // A collection keeps its face count at byte 8 and a list of four-byte offsets from byte 12 on,
  // so face 2 has its offset at byte 20.
  const std::uint32_t count = u32(b, 8);
  if (index < 0 || static_cast<std::uint32_t>(index) >= count) return std::nullopt;
  if (12 + 4 * static_cast<std::size_t>(index) + 4 > b.size()) return std::nullopt;
  const std::size_t at = u32(b, 12 + 4 * static_cast<std::size_t>(index));
  if (at + 12 > b.size()) return std::nullopt;
  // The table count stands 4 bytes into the face's header; after the 12 header bytes come 16 bytes
  // for each table record.
  const std::size_t tables = u16(b, at + 4);
  if (at + 12 + 16 * tables > b.size()) return std::nullopt;

  // Starts with the face's header and table records as they are. Only the offsets change below,
  // since tags, checksums and lengths stay true for tables copied unaltered.
  std::vector<std::uint8_t> out(b.begin() + static_cast<std::ptrdiff_t>(at),
                                b.begin() + static_cast<std::ptrdiff_t>(at + 12 + 16 * tables));
  const auto put32 = [&out](std::size_t where, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[where + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  for (std::size_t t = 0; t < tables; ++t) {
    const std::size_t record = at + 12 + 16 * t;
    const std::size_t offset = u32(b, record + 8);
    const std::size_t length = u32(b, record + 12);
    // Written as a subtraction so that a large offset and length cannot overflow in a sum.
    if (offset > b.size() || length > b.size() - offset) return std::nullopt;
    while (out.size() % 4 != 0) out.push_back(0);
    // The new offset must be taken after the padding and before the bytes are appended. With 10
    // tables the records end at 172, where the first table goes; if it is 54 bytes long it ends at
    // 226 and the next starts at 228.
    put32(12 + 16 * t + 8, static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(offset),
               b.begin() + static_cast<std::ptrdiff_t>(offset + length));
  }
  return out;
}

LoomFont face_of(std::size_t i, std::shared_ptr<const std::vector<std::uint8_t>> data) {
  return LoomFont{WANTED[i].family, "Regular", {std::string(WANTED[i].script)}, std::move(data)};
}

// Returns null when any step fails. Apart from the stored location nothing is remembered, so the
// next request tries to read the file again.
std::shared_ptr<const std::vector<std::uint8_t>> load(std::size_t i) {
  const auto& where = locations()[i];
  if (!where) return nullptr;
  auto bytes = read_whole(where->file);
  if (!bytes) return nullptr;
  auto single = single_face(std::move(*bytes), where->index);
  if (!single) return nullptr;
  // The bytes lie in the vector's own buffer and are freed with its last owner, even while a weak
  // pointer keeps the control block.
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(*single));
}

// A face's bytes while anyone holds its font: the CJK face alone is some 18 MiB, and a
// document that used it for its text must not leave it in memory once it is closed.
struct Loaded {
  // One lock for each face, so a slow load of one does not hold up a request for another that is
  // already in memory.
  std::mutex mutex;
  std::weak_ptr<const std::vector<std::uint8_t>> data;
};

}  // namespace

std::optional<LoomFont> face(std::string_view script) {
  static std::array<Loaded, WANTED.size()> loaded;
  for (std::size_t i = 0; i < WANTED.size(); ++i) {
    if (WANTED[i].script != script) continue;
    // Held through the load, so two threads asking for the same face at once read the file once.
    const std::lock_guard lock(loaded[i].mutex);
    if (auto held = loaded[i].data.lock()) return face_of(i, std::move(held));
    auto data = load(i);
    if (!data) return std::nullopt;
    // Only a weak reference is kept; the returned font is what keeps the bytes alive.
    loaded[i].data = data;
    return face_of(i, std::move(data));
  }
  return std::nullopt;
}

}  // namespace folium_fonts::machine
