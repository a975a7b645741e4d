/*
 * Holds the process-wide table of font faces and answers which of them serve a script. Readers
 * reach the current table through an atomic pointer without taking a lock, while
 * install_faces_for_testing publishes a new table under a mutex and raises the generation. The
 * document lookups for Japanese, Arabic and Thai turn to the machine's own fonts when no table was
 * ever installed; the lookups for the interface use the table alone. Functions that return one
 * font take the front of a list in which Regular faces come first.
 */
#include "folium/fonts/loom.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "folium/fonts/machine_faces.hpp"

namespace folium_fonts::loom {

namespace {

// The build carries no faces of the maker's library, so the table starts empty.
std::mutex table_mutex;
// Null until the first install. It does not own the table; installed() does.
std::atomic<const std::vector<LoomFont>*> table_ptr{nullptr};
// Goes up by one with each install. Zero therefore means that no table was ever installed, which
// document_faces_for relies on.
std::atomic<std::uint64_t> generation{0};
// Every table installed so far stays alive: entries handed out earlier may point at it.
std::vector<std::unique_ptr<const std::vector<LoomFont>>>& installed() {
  // The vector has no lock of its own, so callers must hold table_mutex.
  static std::vector<std::unique_ptr<const std::vector<LoomFont>>> all;
  return all;
}

const std::vector<LoomFont>& empty_table() {
  static const std::vector<LoomFont> empty;
  return empty;
}

std::optional<LoomFont> first(const std::vector<LoomFont>& v) {
  if (v.empty()) return std::nullopt;
  return v.front();
}

}  // namespace

bool LoomFont::serves(std::string_view script) const {
  return std::find(scripts.begin(), scripts.end(), script) != scripts.end();
}

// The reference stays valid after a later install, but it then shows the old table.
const std::vector<LoomFont>& faces() {
  const auto* t = table_ptr.load(std::memory_order_acquire);
  return t ? *t : empty_table();
}

// Two passes put Regular faces first and keep the table's order within each group: Bold, Regular,
// Light comes out as Regular, Bold, Light.
std::vector<LoomFont> faces_for(std::string_view script) {
  std::vector<LoomFont> out;
  const auto& table = faces();
  for (const auto& f : table) {
    if (f.serves(script) && f.style == "Regular") out.push_back(f);
  }
  for (const auto& f : table) {
    if (f.serves(script) && f.style != "Regular") out.push_back(f);
  }
  return out;
}

std::vector<LoomFont> document_faces_for(std::string_view script) {
  std::vector<LoomFont> out = faces_for(script);
  // A table a test installed stands alone, even an empty one, so that tests choose their faces.
  if (out.empty() && faces().empty() && table_generation() == 0) {
    // Gives at most one face, and none for a script the machine lookup does not list.
    if (auto face = machine::face(script)) out.push_back(std::move(*face));
  }
  return out;
}

std::vector<LoomFont> document_faces() { return document_faces_for("Jpan"); }
std::optional<LoomFont> document_japanese_font() { return first(document_faces()); }
std::vector<LoomFont> document_japanese_fonts_for_style() { return document_faces(); }
std::optional<LoomFont> document_arabic_font() { return first(document_faces_for("Arab")); }
std::optional<LoomFont> document_thai_font() { return first(document_faces_for("Thai")); }
// Uses the table alone, since the machine lookup has no row for Hebrew.
std::optional<LoomFont> document_hebrew_font() { return first(faces_for("Hebr")); }

std::vector<LoomFont> ui_cjk_fonts() {
  std::vector<LoomFont> out = faces_for("Jpan");
  for (const char* s : {"Hans", "Hant", "Kore"}) {
    for (auto& f : faces_for(s)) {
      // Faces are the same when they share one data object; the bytes are not compared. A face
      // that serves several of these scripts is thus listed once, at its first place.
      const bool seen =
          std::any_of(out.begin(), out.end(), [&](const LoomFont& o) { return o.data == f.data; });
      if (!seen) out.push_back(std::move(f));
    }
  }
  return out;
}
std::vector<LoomFont> ui_chinese_fonts() {
  std::vector<LoomFont> out = faces_for("Hans");
  for (auto& f : faces_for("Hant")) {
    const bool seen =
        std::any_of(out.begin(), out.end(), [&](const LoomFont& o) { return o.data == f.data; });
    if (!seen) out.push_back(std::move(f));
  }
  return out;
}
std::vector<LoomFont> ui_japanese_fonts() { return faces_for("Jpan"); }
std::vector<LoomFont> ui_thai_fonts() { return faces_for("Thai"); }
std::vector<LoomFont> ui_arabic_fonts() { return faces_for("Arab"); }
std::vector<LoomFont> ui_hebrew_fonts() { return faces_for("Hebr"); }
std::vector<LoomFont> ui_telugu_fonts() { return faces_for("Telu"); }

void install_faces_for_testing(std::vector<LoomFont> table) {
  const std::lock_guard lock(table_mutex);
  installed().push_back(std::make_unique<const std::vector<LoomFont>>(std::move(table)));
  // The table must be owned by installed() before this store, because a reader may follow the
  // pointer at once.
  table_ptr.store(installed().back().get(), std::memory_order_release);
  // Raised after the pointer is stored, so whoever sees the new generation also sees the new
  // table.
  generation.fetch_add(1, std::memory_order_acq_rel);
}

std::uint64_t table_generation() { return generation.load(std::memory_order_acquire); }

}  // namespace folium_fonts::loom
