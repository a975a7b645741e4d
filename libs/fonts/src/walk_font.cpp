// A font's metrics as the content walk measures with them.

#include "folium/fonts/walk_font.hpp"

#include "folium/cos/document.hpp"

namespace folium_fonts::pdf {

void WalkFont::codes(std::string_view bytes, std::vector<Code>& out) const {
  // One byte a code, the common case, without the metrics' own list.
  const bool one_byte = metrics_->code_space.kind == Codes::Kind::OneByte ||
                        (metrics_->code_space.kind == Codes::Kind::Ranges && metrics_->code_space.ranges.empty());
  if (one_byte) {
    out.reserve(out.size() + bytes.size());
    for (const char b : bytes) out.push_back({static_cast<unsigned char>(b), 1});
    return;
  }
  for (const CodeAt& c : metrics_->codes(bytes)) out.push_back({c.code, c.len});
}

void WalkFont::widths(std::span<const Code> codes, double* out) const {
  // `Metrics::width` inline: no call a glyph.
  const Metrics& m = *metrics_;
  for (const Code& c : codes) *out++ = m.width(c.code);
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
