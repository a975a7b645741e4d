#include "folium/ui/look/system_fonts.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "folium/platform/log.hpp"
#include "look/freetype_library.hpp"

namespace folium_ui::system_fonts {

namespace fs = std::filesystem;

namespace {

std::atomic<std::size_t> g_files_read{0};

constexpr std::uintmax_t kMiB = 1024 * 1024;

std::optional<std::vector<std::uint8_t>> read_whole(const fs::path& path, std::uintmax_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> data;
  in.seekg(0, std::ios::end);
  auto size = static_cast<std::streamoff>(in.tellg());
  if (size < 0 || static_cast<std::uintmax_t>(size) > limit) return std::nullopt;
  in.seekg(0);
  data.resize(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(data.data()), size)) return std::nullopt;
  ++g_files_read;
  return data;
}

using Library = look::FreeTypeLibrary;

bool face_qualifies(FT_Library lib, const std::vector<std::uint8_t>& data, int index,
                    char32_t probe, std::string_view suffix) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(lib, data.data(), static_cast<FT_Long>(data.size()), index, &face) != 0)
    return false;
  bool ok = true;
  FT_ULong cmap_length = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_cmap, 0, nullptr, &cmap_length) != 0 || cmap_length < 4)
    ok = false;
  if (ok && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) ok = false;
  if (ok && FT_Get_Char_Index(face, probe) == 0) ok = false;
  if (ok && !suffix.empty()) {
    std::string_view family = face->family_name != nullptr ? face->family_name : "";
    ok = family.ends_with(suffix);
  }
  FT_Done_Face(face);
  return ok;
}

}  // namespace

fs::path windows_fonts(const char* (*getenv)(const char*)) {
  const char* dir = getenv("WINDIR");
  if (dir == nullptr) dir = getenv("SystemRoot");
  std::string base = dir != nullptr ? dir : "C:\\Windows";
  return fs::path(base) / "Fonts";
}

fs::path windows_fonts() {
  return windows_fonts([](const char* name) -> const char* { return std::getenv(name); });
}

std::optional<FontData> read(const fs::path& path, char32_t probe, std::uintmax_t limit,
                             std::string_view family_suffix) {
  std::error_code ec;
  auto status = fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status)) return std::nullopt;
  auto size = fs::file_size(path, ec);
  if (ec || size > limit) return std::nullopt;
  auto data = read_whole(path, limit);
  if (!data) return std::nullopt;
  static thread_local Library library;
  if (library.lib == nullptr) return std::nullopt;
  for (int index = 0; index < 16; ++index) {
    if (!face_qualifies(library.lib, *data, index, probe, family_suffix)) continue;
    folium_platform::log::info(
        "folium_ui::system_fonts",
        "interface font fallback: " + path.string() + " (face " + std::to_string(index) + ")");
    return FontData{std::make_shared<const std::vector<std::uint8_t>>(std::move(*data)), path,
                    index};
  }
  return std::nullopt;
}

std::optional<FontData> find(const Search& search, const fs::path& folder, const char* env) {
  if (env != nullptr && std::string_view(env) == "0") return std::nullopt;
  for (const Candidate& c : search.candidates) {
    if (auto found = read(folder / c.file, search.probe, search.limit, c.family_suffix))
      return found;
  }
  return std::nullopt;
}

#ifdef _WIN32
namespace {
constexpr Candidate kDevanagari[] = {{"Nirmala.ttf", {}},
                                     {"NirmalaB.ttf", {}},
                                     {"mangal.ttf", {}},
                                     {"aparaj.ttf", {}},
                                     {"utsah.ttf", {}}};
constexpr Candidate kTelugu[] = {{"Nirmala.ttf", {}}, {"gautami.ttf", {}}};
constexpr Candidate kOther[] = {{"segoeui.ttf", {}}, {"tahoma.ttf", {}}, {"arial.ttf", {}}};
constexpr Candidate kHans[] = {
    {"msyh.ttc", {}}, {"msjh.ttc", {}}, {"simsun.ttc", {}}, {"mingliu.ttc", {}}};
constexpr Candidate kHant[] = {
    {"msjh.ttc", {}}, {"msyh.ttc", {}}, {"mingliu.ttc", {}}, {"simsun.ttc", {}}};
constexpr Candidate kJapanese[] = {{"YuGothM.ttc", {}}, {"meiryo.ttc", {}}, {"msgothic.ttc", {}}};
constexpr Candidate kSerif[] = {{"times.ttf", {}}, {"georgia.ttf", {}}, {"cambria.ttc", {}}};
}  // namespace
fs::path font_folder() { return windows_fonts(); }
#else
namespace {
constexpr Candidate kDevanagari[] = {{"truetype/noto/NotoSansDevanagari-Regular.ttf", {}}};
constexpr Candidate kTelugu[] = {{"truetype/noto/NotoSansTelugu-Regular.ttf", {}}};
constexpr Candidate kOther[] = {{"truetype/dejavu/DejaVuSans.ttf", {}}};
// One collection holds the Japanese, Korean, simplified and traditional Chinese faces;
// the probe alone would pick the first (Japanese), so the face is chosen by its name.
constexpr Candidate kHans[] = {{"opentype/noto/NotoSansCJK-Regular.ttc", " SC"}};
constexpr Candidate kHant[] = {{"opentype/noto/NotoSansCJK-Regular.ttc", " TC"}};
constexpr Candidate kJapanese[] = {{"opentype/noto/NotoSansCJK-Regular.ttc", " JP"}};
constexpr Candidate kSerif[] = {{"truetype/noto/NotoSerif-Regular.ttf", {}},
                                {"truetype/dejavu/DejaVuSerif.ttf", {}},
                                {"truetype/liberation/LiberationSerif-Regular.ttf", {}},
                                {"truetype/liberation2/LiberationSerif-Regular.ttf", {}}};
}  // namespace
fs::path font_folder() { return "/usr/share/fonts"; }
#endif

const Search& search_for(Fallback which) {
  static const Search kSearches[] = {
      {kDevanagari, U'\u0915', 32 * kMiB}, {kTelugu, U'\u0C15', 32 * kMiB},
      {kOther, U'\u0627', 32 * kMiB},      {kHans, U'\u6B22', 96 * kMiB},
      {kHant, U'\u8AAA', 96 * kMiB},       {kJapanese, U'\u3042', 96 * kMiB},
      {kSerif, U'g', 32 * kMiB},
  };
  return kSearches[static_cast<std::size_t>(which)];
}

std::size_t files_read() { return g_files_read.load(); }

namespace {
std::optional<FontData> fill(Fallback which) {
  return find(search_for(which), font_folder(), std::getenv("FOLIUM_SYSTEM_FONTS"));
}

// Function-local statics are initialised once, thread-safely; later readers take no lock.
// One cell for each fallback.
template <Fallback which>
const std::optional<FontData>& fallback_cell() {
  static const std::optional<FontData> cell = fill(which);
  return cell;
}
}  // namespace

const std::optional<FontData>& devanagari_fallback::CACHE() {
  return fallback_cell<Fallback::Devanagari>();
}
const std::optional<FontData>& telugu_fallback::CACHE() {
  return fallback_cell<Fallback::Telugu>();
}
const std::optional<FontData>& fallback::OTHER() { return fallback_cell<Fallback::Other>(); }
const std::optional<FontData>& fallback::HANS() { return fallback_cell<Fallback::Hans>(); }
const std::optional<FontData>& fallback::HANT() { return fallback_cell<Fallback::Hant>(); }
const std::optional<FontData>& fallback::JAPANESE() { return fallback_cell<Fallback::Japanese>(); }
const std::optional<FontData>& fallback::SERIF() { return fallback_cell<Fallback::Serif>(); }

}  // namespace folium_ui::system_fonts
