// The faces installed on the machine, found through fontconfig, for fonts that a page uses
// without embedding them. The machine's own faces are asked for only where they can stand
// for the font: a face for the character collection's language, or a face of the very
// name the file gives. Everything else stays with the rasteriser's built-in substitutes,
// whose look does not depend on what happens to be installed.

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "folium/cos/ascii.hpp"
#include "folium/render/raster/config.hpp"

namespace folium_render::raster {

namespace {

namespace fs = std::filesystem;

// A font file is read whole and shared by every face made from it while any document's
// rasteriser holds one; the last document that used it takes it along when it closes (a CJK
// collection is some 20 MiB). A few such files at once bound what can be read.
constexpr std::uintmax_t kFileLimit = 96u * 1024 * 1024;
constexpr std::size_t kFilesKept = 16;

struct Found {
  std::string file;
  int index = 0;
};

// The language and a character the face must have for each character collection.
struct Collection {
  std::string_view name;
  const char* language;
  FcChar32 probe;
};
constexpr Collection kCollections[] = {
    {"Adobe-Japan1", "ja", 0x65E5},     // 日
    {"Adobe-GB1", "zh-cn", 0x4E2D},     // 中
    {"Adobe-CNS1", "zh-tw", 0x8AAA},    // 說
    {"Adobe-Korea1", "ko", 0xD55C},     // 한
};

// A name compared without case, spaces or hyphens: "DejaVu Sans" is the file's "DejaVuSans".
std::string squeezed(std::string_view text) {
  std::string out;
  for (char c : folium_cos::ascii::ascii_lower(text))
    if (c != ' ' && c != '-' && c != '_') out += c;
  return out;
}

class SystemFonts;
SystemFonts& system_fonts();

class SystemFonts {
 public:
  std::optional<FontAnswer> answer(const FontQuery& query) {
    const std::lock_guard lock(mutex_);
    if (!ready()) return std::nullopt;
    std::optional<Found> found;
    if (!query.collection.empty()) {
      found = for_collection(query.collection, query.serif);
    } else {
      found = by_name(query.postscript_name);
    }
    if (!found) return std::nullopt;
    auto data = bytes(found->file);
    if (!data) return std::nullopt;
    return FontAnswer{std::move(data), found->index};
  }

 void shut_down() {
    const std::lock_guard lock(mutex_);
    if (config_ == nullptr) return;
    FcConfigDestroy(config_);
    config_ = nullptr;
    FcFini();
  }

  // fontconfig's configuration maps its cache files and keeps every installed face's
  // pattern; with the two indexes and the files read that is most of a megabyte, brought in
  // by the first page that lacked a font. The next query builds it all again. fontconfig's
  // own process-wide tables stay: only `shut_down` ends them, at exit.
  void release() {
    const std::lock_guard lock(mutex_);
    if (config_ != nullptr) FcConfigDestroy(config_);
    config_ = nullptr;
    tried_ = false;
    // Swapped with empty ones: clearing keeps a table's buckets.
    std::unordered_map<std::string, Found>().swap(postscript_);
    std::unordered_map<std::string, Found>().swap(family_);
    std::map<std::string, std::optional<Found>>().swap(matched_);
    std::unordered_map<std::string, std::weak_ptr<const std::vector<std::uint8_t>>>().swap(files_);
  }

 private:
  bool ready() {
    if (tried_) return config_ != nullptr;
    tried_ = true;
    // "0" keeps the program off the machine's fonts, as it does for the interface.
    const char* env = std::getenv("FOLIUM_SYSTEM_FONTS");
    if (env != nullptr && std::string_view(env) == "0") return false;
    config_ = FcInitLoadConfigAndFonts();
    if (config_ == nullptr) return false;
    // fontconfig keeps what it parsed until it is told to let go; a worker still asking
    // while the program ends waits for the lock and then gets nothing.
    if (!exit_registered_) std::atexit([] { system_fonts().shut_down(); });
    exit_registered_ = true;
    index_names();
    return true;
  }

  // Every installed face under its PostScript name, and each family's upright regular
  // face under the family name.
  void index_names() {
    FcPattern* all = FcPatternCreate();
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX,
                                           FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = all && fields ? FcFontList(config_, all, fields) : nullptr;
    if (set != nullptr) {
      for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
        int index = 0;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        const Found found{reinterpret_cast<const char*>(file), index};
        FcChar8* ps = nullptr;
        if (FcPatternGetString(p, FC_POSTSCRIPT_NAME, 0, &ps) == FcResultMatch)
          postscript_.emplace(squeezed(reinterpret_cast<const char*>(ps)), found);
        int weight = 0;
        int slant = 0;
        FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        if (weight != FC_WEIGHT_REGULAR || slant != FC_SLANT_ROMAN) continue;
        for (int f = 0; FcPatternGetString(p, FC_FAMILY, f, &ps) == FcResultMatch; ++f)
          family_.emplace(squeezed(reinterpret_cast<const char*>(ps)), found);
      }
      FcFontSetDestroy(set);
    }
    if (fields != nullptr) FcObjectSetDestroy(fields);
    if (all != nullptr) FcPatternDestroy(all);
  }

  // The face of that PostScript name ("Arial,Bold" as Windows writes it is "Arial-Bold"),
  // else the regular face of that family.
  std::optional<Found> by_name(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::string key(name);
    for (char& c : key)
      if (c == ',') c = '-';
    if (auto it = postscript_.find(squeezed(key)); it != postscript_.end()) return it->second;
    if (key.find('-') != std::string::npos) return std::nullopt;
    if (auto it = family_.find(squeezed(key)); it != family_.end()) return it->second;
    return std::nullopt;
  }

  std::optional<Found> for_collection(std::string_view collection, bool serif) {
    const Collection* c = nullptr;
    for (const Collection& k : kCollections)
      if (k.name == collection) c = &k;
    if (c == nullptr) return std::nullopt;
    const std::string key = std::string(collection) + (serif ? "/serif" : "/sans");
    if (auto it = matched_.find(key); it != matched_.end()) return it->second;
    std::optional<Found> found = match(*c, serif ? "serif" : "sans-serif");
    // A machine with only the other style of face still draws the text.
    if (!found) found = match(*c, serif ? "sans-serif" : "serif");
    matched_.emplace(key, found);
    return found;
  }

  std::optional<Found> match(const Collection& c, const char* family) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(c.language));
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* best = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (best == nullptr) return std::nullopt;
    std::optional<Found> found;
    FcCharSet* chars = nullptr;
    FcChar8* file = nullptr;
    // fontconfig always answers with some face: only one that has the language's
    // characters can stand for the font.
    if (FcPatternGetCharSet(best, FC_CHARSET, 0, &chars) == FcResultMatch &&
        FcCharSetHasChar(chars, c.probe) &&
        FcPatternGetString(best, FC_FILE, 0, &file) == FcResultMatch) {
      int index = 0;
      FcPatternGetInteger(best, FC_INDEX, 0, &index);
      found = Found{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(best);
    return found;
  }

  std::shared_ptr<const std::vector<std::uint8_t>> bytes(const std::string& file) {
    if (auto it = files_.find(file); it != files_.end()) {
      if (auto held = it->second.lock()) return held;
      files_.erase(it);
    }
    std::erase_if(files_, [](const auto& entry) { return entry.second.expired(); });
    if (files_.size() >= kFilesKept) return nullptr;
    std::error_code ec;
    const fs::path path(file);
    if (!fs::is_regular_file(path, ec)) return nullptr;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size == 0 || size > kFileLimit) return nullptr;
    std::ifstream in(path, std::ios::binary);
    auto data = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data->data()), static_cast<std::streamsize>(size)))
      return nullptr;
    files_.emplace(file, data);
    return data;
  }

  std::mutex mutex_;
  bool tried_ = false;
  bool exit_registered_ = false;
  FcConfig* config_ = nullptr;
  std::unordered_map<std::string, Found> postscript_;
  std::unordered_map<std::string, Found> family_;
  std::map<std::string, std::optional<Found>> matched_;
  // Held by the documents' rasterisers, not here: see kFileLimit.
  std::unordered_map<std::string, std::weak_ptr<const std::vector<std::uint8_t>>> files_;
};

SystemFonts& system_fonts() {
  // Kept for the whole run: the rasteriser's fonts made from these bytes outlive any caller.
  static SystemFonts* fonts = new SystemFonts();
  return *fonts;
}

}  // namespace

void release_system_fonts() { system_fonts().release(); }

FontResolver system_font_resolver() {
  return [](const FontQuery& query) -> std::optional<FontAnswer> {
    if (!query.fallback) return std::nullopt;
    return system_fonts().answer(query);
  };
}

}  // namespace folium_render::raster
