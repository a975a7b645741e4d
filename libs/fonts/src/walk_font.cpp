// A font's metrics as the content walk measures with them.

#include "folium/fonts/walk_font.hpp"

#include "folium/cos/document.hpp"

namespace folium_fonts::pdf {

std::vector<folium_content::walk::Font::Code> WalkFont::codes(std::string_view bytes) const {
  const auto split = metrics_->codes(bytes);
  std::vector<Code> out;
  out.reserve(split.size());
  for (const CodeAt& c : split) out.push_back({c.code, c.len});
  return out;
}

bool writes_vertically(const folium_cos::document::Document& doc, const folium_cos::object::Dict& font) {
  if (font.name("Subtype") != std::optional<std::string_view>("Type0")) return false;
  const folium_cos::object::Object* encoding = font.get("Encoding");
  if (!encoding) return false;
  const auto held = doc.resolve(*encoding);
  if (const auto name = held->as_name()) return name->size() >= 2 && name->ends_with("-V");
  if (const auto* s = held->as_stream()) return s->dict.integer("WMode") == 1;
  return false;
}

}  // namespace folium_fonts::pdf
