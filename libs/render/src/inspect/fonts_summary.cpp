// The fonts the pages use: one entry per name, type and embedding, with subset tags
// taken off the names.

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>

#include "folium/render/inspect/inspector.hpp"
#include "src/inspect/text_util.hpp"

namespace folium_render::inspect {

using namespace structure;

namespace {

const Dict* descriptor(const Inspector& in, const Dict& font) {
  if (const Object* fd = font.get("FontDescriptor")) {
    if (const Dict* d = in.dict(*fd)) return d;
  }
  // A composite font keeps its descriptor with its first descendant.
  const Object* descendants = font.get("DescendantFonts");
  if (!descendants) return nullptr;
  const Array* a = in.resolve(*descendants).as_array();
  if (!a || a->empty()) return nullptr;
  const Dict* first = in.dict((*a)[0]);
  if (!first) return nullptr;
  const Object* fd = first->get("FontDescriptor");
  return fd ? in.dict(*fd) : nullptr;
}

std::optional<std::string> encoding(const Inspector& in, const Dict& font) {
  const Object* e = font.get("Encoding");
  if (!e) return std::nullopt;
  const Object& r = in.resolve(*e);
  if (r.as_stream()) return "Embedded CMap";
  if (r.as_dict()) return "Custom";
  if (const auto* n = r.as_name()) return detail::utf8_lossy(n->bytes);
  return std::nullopt;
}

// Takes a subset tag (six capitals and a plus) off `name`; true when there was one.
bool strip_subset_tag(std::string& name) {
  if (name.size() < 8 || name[6] != '+') return false;
  for (std::size_t i = 0; i < 6; ++i) {
    if (name[i] < 'A' || name[i] > 'Z') return false;
  }
  name.erase(0, 7);
  return true;
}

}  // namespace

void Inspector::fonts(DocInfo& info) const { (void)fonts(info, std::stop_token()); }

bool Inspector::fonts(DocInfo& info, const std::stop_token& stop) const {
  std::set<std::tuple<std::string, std::string, bool>> seen;
  // What is listed of a font depends on its dictionary alone, and each dictionary of the
  // view stays where it is: one read once (pages mostly share their fonts) is not read again.
  std::unordered_set<const Dict*> read;
  for (const auto& page : page_ids_) {
    if (stop.stop_requested()) return false;
    auto fonts = source().get_page_fonts(page);
    if (!fonts) continue;
    for (const auto& [resource, font] : *fonts) {
      if (!read.insert(font).second) continue;
      FontInfo f;
      const Object* base = font->get("BaseFont");
      f.name = base && base->as_name() ? detail::utf8_lossy(base->as_name()->bytes) : "(unnamed)";
      f.subtype = name(*font, "Subtype").value_or("");
      f.encoding = encoding(*this, *font);
      if (f.subtype == "Type3") {
        f.embedded = true;
      } else if (const Dict* d = descriptor(*this, *font)) {
        f.embedded =
            d->contains("FontFile") || d->contains("FontFile2") || d->contains("FontFile3");
      }
      f.subset = strip_subset_tag(f.name);
      if (!seen.emplace(f.name, f.subtype, f.embedded).second) continue;
      info.fonts.push_back(std::move(f));
    }
  }
  std::stable_sort(info.fonts.begin(), info.fonts.end(),
                   [](const FontInfo& a, const FontInfo& b) { return a.name < b.name; });
  return true;
}

}  // namespace folium_render::inspect
