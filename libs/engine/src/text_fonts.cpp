// Scanning font folders for files the text editor may embed.

#include "folium/engine/text_fonts.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>

#include "folium/cos/ascii.hpp"
#include "folium/fonts/embedding.hpp"

namespace folium_engine::text_fonts {

namespace fs = std::filesystem;

namespace {

bool font_name(const fs::path& path) {
  if (path.stem().empty() || path.filename() == "..") return false;
  const std::string ext = path.extension().string();
  return folium_cos::ascii::ascii_iequal(ext, ".ttf") || folium_cos::ascii::ascii_iequal(ext, ".otf");
}

// At most `limit` bytes of the file, read in pieces: a buffer of the whole limit, filled
// for every file of a font folder, cost the scan seconds of clearing memory it never used.
std::vector<std::uint8_t> read_at_most(const fs::path& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  constexpr std::size_t kPiece = 256 * 1024;
  std::vector<std::uint8_t> out;
  while (out.size() < limit && in) {
    const std::size_t at = out.size();
    const std::size_t want = std::min(kPiece, limit - at);
    out.resize(at + want);
    in.read(reinterpret_cast<char*>(out.data() + at), static_cast<std::streamsize>(want));
    out.resize(at + static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  }
  return out;
}

// A path without a trailing separator or dot parts, so that one folder named two ways is
// seen once.
fs::path key_of(const fs::path& path) {
  fs::path p = path.lexically_normal();
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

}  // namespace

std::vector<FontFile> discover(const std::vector<fs::path>& folders) {
  std::vector<std::pair<fs::path, std::size_t>> work;
  for (std::size_t i = 0; i < folders.size() && i < MAX_ROOTS; ++i) work.emplace_back(folders[i], 0);
  std::set<fs::path> seen;
  std::vector<FontFile> out;
  std::size_t processed = 0;
  std::size_t budget = MAX_TOTAL;
  while (!work.empty()) {
    if (processed >= MAX_ENTRIES || budget == 0) break;
    auto [path, depth] = std::move(work.back());
    work.pop_back();
    ++processed;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || fs::is_symlink(status)) continue;
    if (!seen.insert(key_of(path)).second) continue;
    if (fs::is_directory(status)) {
      if (depth > MAX_DEPTH) continue;
      const std::size_t room = MAX_ENTRIES - std::min(MAX_ENTRIES, work.size() + processed);
      std::size_t taken = 0;
      fs::directory_iterator it(path, ec);
      for (; !ec && it != fs::directory_iterator() && taken < room; it.increment(ec), ++taken)
        work.emplace_back(it->path(), depth + 1);
      continue;
    }
    if (!fs::is_regular_file(status) || !font_name(path)) continue;
    const auto size = fs::file_size(path, ec);
    if (ec || size > MAX_FILE || size > budget) continue;
    budget -= static_cast<std::size_t>(size);
    const auto bytes = read_at_most(path, MAX_FILE + 1);
    if (bytes.size() > MAX_FILE) continue;  // grew since it was measured
    if (!folium_fonts::embedding::validate_document_input(bytes)) continue;
    const auto names = folium_fonts::embedding::names(bytes);
    if (!names || names->first.empty()) continue;
    out.push_back({path, names->first, names->second});
  }
  std::ranges::stable_sort(out, [](const FontFile& a, const FontFile& b) {
    if (a.postscript_name != b.postscript_name) return a.postscript_name < b.postscript_name;
    return a.path < b.path;
  });
  return out;
}

}  // namespace folium_engine::text_fonts
