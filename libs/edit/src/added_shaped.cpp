// Laying out lines of added text that hold Arabic or Thai: the bidirectional algorithm puts
// the runs in visual order, and the shaping faces turn each Arabic or Thai segment into
// glyph clusters.

#include "cos_names.hpp"
#include "added_shaped.hpp"

#include <algorithm>
#include <memory>

#include <unicode/uchar.h>
#include <unicode/ubidi.h>

#include <bit>
#include <cmath>
#include <map>

#include "src/fill.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/tagged.hpp"
#include "folium/fonts/script.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_edit::added {

namespace {

using folium_fonts::shaping::GlyphError;
using folium_fonts::shaping::ShapedScript;

struct BidiCloser {
  void operator()(UBiDi* b) const { ubidi_close(b); }
};

enum class Class : std::uint8_t { Plain, Arabic, Thai };

char32_t mirrored(char32_t c) {
  switch (c) {
    case U'(': return U')';
    case U')': return U'(';
    case U'<': return U'>';
    case U'>': return U'<';
    case U'[': return U']';
    case U']': return U'[';
    case U'{': return U'}';
    case U'}': return U'{';
    case U'\u00AB': return U'\u00BB';
    case U'\u00BB': return U'\u00AB';
    default: return c;
  }
}

bool letter_or_digit(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string utf8_of(const std::vector<char32_t>& chars) {
  std::string out;
  for (const char32_t c : chars) folium_cos::utf8::append_utf8(out, c);
  return out;
}

using folium_fonts::shaping::ShapedCluster;

// Clusters per generated font: codes 1 to 240.
constexpr std::size_t kGroup = 240;
// ToUnicode lines per bfchar block.
constexpr std::size_t kBlock = 100;

bool same_cluster(const ShapedCluster& a, const ShapedCluster& b) {
  if (a.script != b.script || a.text != b.text || a.glyphs.size() != b.glyphs.size() ||
      std::bit_cast<std::uint64_t>(a.advance) != std::bit_cast<std::uint64_t>(b.advance))
    return false;
  for (std::size_t i = 0; i < a.glyphs.size(); ++i)
    if (a.glyphs[i].id != b.glyphs[i].id ||
        std::bit_cast<std::uint64_t>(a.glyphs[i].x) != std::bit_cast<std::uint64_t>(b.glyphs[i].x) ||
        std::bit_cast<std::uint64_t>(a.glyphs[i].y) != std::bit_cast<std::uint64_t>(b.glyphs[i].y))
      return false;
  return true;
}

std::string utf16_hex(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  bool ok = true;
  while (i < text.size()) {
    const char32_t c = folium_cos::utf8::next_utf8(text, i, ok);
    if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      out += detail::hex(0xD800 + (v >> 10), 4);
      out += detail::hex(0xDC00 + (v & 0x3FF), 4);
    } else {
      out += detail::hex(c, 4);
    }
  }
  return out;
}

}  // namespace

double unit_clamped(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

std::expected<Laid, EditError> shaped_layout(const TextContent& content, std::string_view line,
                                             bool right_to_left) {
  Laid out;
  if (line.empty()) return out;
  // Code points with the UTF-16 offset each starts at, for the algorithm's indices.
  std::vector<char32_t> chars;
  std::vector<UChar> units;
  std::vector<std::size_t> char_at_unit;
  std::size_t i = 0;
  bool ok = true;
  while (i < line.size()) {
    const char32_t c = folium_cos::utf8::next_utf8(line, i, ok);
    const std::size_t index = chars.size();
    chars.push_back(c);
    if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      units.push_back(static_cast<UChar>(0xD800 + (v >> 10)));
      units.push_back(static_cast<UChar>(0xDC00 + (v & 0x3FF)));
      char_at_unit.push_back(index);
      char_at_unit.push_back(index);
    } else {
      units.push_back(static_cast<UChar>(c));
      char_at_unit.push_back(index);
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, BidiCloser> bidi(
      ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status));
  if (U_FAILURE(status)) return std::unexpected(EditError::refused(EditError::Kind::TextNotLaidOut));
  ubidi_setPara(bidi.get(), units.data(), static_cast<int32_t>(units.size()),
                right_to_left ? 1 : 0, nullptr, &status);
  const int32_t runs = U_SUCCESS(status) ? ubidi_countRuns(bidi.get(), &status) : 0;
  if (U_FAILURE(status)) return std::unexpected(EditError::refused(EditError::Kind::TextNotLaidOut));

  for (int32_t run = 0; run < runs; ++run) {
    int32_t start = 0, length = 0;
    const bool rtl = ubidi_getVisualRun(bidi.get(), run, &start, &length) == UBIDI_RTL;
    // The run's characters in logical order, without bidi controls, cut into segments.
    std::vector<std::pair<Class, std::vector<char32_t>>> segments;
    std::size_t last_char = static_cast<std::size_t>(-1);
    for (int32_t u = start; u < start + length; ++u) {
      const std::size_t ci = char_at_unit[static_cast<std::size_t>(u)];
      if (ci == last_char) continue;
      last_char = ci;
      const char32_t c = chars[ci];
      if (is_bidi_control(c)) continue;
      Class cls = Class::Plain;
      if (is_thai(c))
        cls = Class::Thai;
      else if (is_arabic_range(c))
        cls = Class::Arabic;
      else if (rtl && !letter_or_digit(c) && folium_fonts::shaping::arabic_has(c))
        cls = Class::Arabic;
      if (segments.empty() || segments.back().first != cls) segments.push_back({cls, {}});
      segments.back().second.push_back(c);
    }
    if (rtl) std::ranges::reverse(segments);
    for (auto& [cls, seg] : segments) {
      if (cls == Class::Plain) {
        if (rtl) {
          std::ranges::reverse(seg);
          for (char32_t& c : seg) c = mirrored(c);
        }
        out.pieces.emplace_back(PlainPiece{utf8_of(seg)});
        continue;
      }
      const std::string text = utf8_of(seg);
      const bool arabic = cls == Class::Arabic;
      auto shaped = folium_fonts::shaping::shape_script(
          text, arabic && rtl, arabic ? ShapedScript::Arabic : ShapedScript::Thai);
      if (!shaped) {
        const auto kind = static_cast<std::uint8_t>(shaped.error());
        return std::unexpected(arabic ? arabic_error(kind, text) : thai_error(kind, text));
      }
      out.pieces.emplace_back(ShapedPiece{std::move(*shaped)});
    }
  }
  for (const Piece& piece : out.pieces) {
    if (const auto* s = std::get_if<ShapedPiece>(&piece)) {
      for (const auto& cluster : s->clusters) out.width += cluster.advance * content.font_size;
    } else {
      out.width += standard_width(content, std::get<PlainPiece>(piece).text);
    }
  }
  return out;
}

namespace {

using folium_fonts::script::GlyphOutline;

// One group of up to kGroup clusters as the glyphs of a Type3 font are made: the glyph
// procedures, their names and widths, their text for ToUnicode and the font's box.
struct GlyphGroup {
  Dict procs;
  Array differences{Object(std::int64_t{1})};
  Array widths;
  std::vector<std::string> unicode_lines;
  double fllx = 0, flly = 0, furx = 0, fury = 0;
  bool all_arabic = true, all_thai = true;
};

// Shaped lines on their way into an item's content: the distinct clusters, their outlines,
// the Type3 fonts made for them and the text drawn with those.
struct ShapedDrawing {
  Document& doc;
  const TextContent& content;
  const std::vector<LaidLine>& lines;
  const Dict& page_fonts;
  Dict& item_fonts;
  std::string& data;

  // The distinct clusters in order of first appearance.
  std::vector<const ShapedCluster*> distinct;
  std::map<std::pair<int, std::uint32_t>, GlyphOutline> outlines;
  std::vector<std::string> font_names;
  std::vector<std::string> chosen;

  std::size_t number_of(const ShapedCluster& c) const {
    for (std::size_t i = 0; i < distinct.size(); ++i)
      if (same_cluster(*distinct[i], c)) return i;
    return distinct.size();
  }

  void collect_clusters() {
    for (const LaidLine& line : lines)
      for (const Piece& piece : line.pieces)
        if (const auto* s = std::get_if<ShapedPiece>(&piece))
          for (const auto& cluster : s->clusters)
            if (number_of(cluster) == distinct.size()) distinct.push_back(&cluster);
  }

  // Every outline first, so that a failure leaves the document as it was.
  std::expected<void, EditError> read_outlines() {
    for (const ShapedCluster* cluster : distinct)
      for (const auto& glyph : cluster->glyphs) {
        const std::pair key{static_cast<int>(cluster->script), glyph.id};
        if (outlines.contains(key)) continue;
        auto outline = folium_fonts::script::shaped_glyph(cluster->script, glyph.id);
        if (!outline) {
          const auto kind = static_cast<std::uint8_t>(outline.error());
          return std::unexpected(cluster->script == ShapedScript::Thai
                                     ? thai_error(kind, cluster->text)
                                     : arabic_error(kind, cluster->text));
        }
        outlines.emplace(key, std::move(*outline));
      }
    return {};
  }

  void make_fonts() {
    for (std::size_t first = 0; first < distinct.size(); first += kGroup) {
      const std::size_t count = std::min(kGroup, distinct.size() - first);
      GlyphGroup group;
      for (std::size_t k = 0; k < count; ++k) add_glyph(group, k, *distinct[first + k]);
      name_font(add_font(group, count));
    }
  }

  // Cluster `k` of a group as the glyph of code k + 1: its outlines filled, its box and
  // advance in thousandths of the size.
  void add_glyph(GlyphGroup& group, std::size_t k, const ShapedCluster& cluster) {
    group.all_arabic = group.all_arabic && cluster.script == ShapedScript::Arabic;
    group.all_thai = group.all_thai && cluster.script == ShapedScript::Thai;
    const std::uint32_t code = static_cast<std::uint32_t>(k + 1);
    std::string path;
    bool boxed = false;
    double lx = 0, ly = 0, ux = 0, uy = 0;
    for (const auto& glyph : cluster.glyphs) {
      const GlyphOutline& o = outlines.at({static_cast<int>(cluster.script), glyph.id});
      if (o.polylines.empty()) continue;
      for (const auto& contour : o.polylines) {
        for (std::size_t p = 0; p < contour.size(); ++p)
          path += detail::fill("{} {} {}\n", {n((contour[p].first + glyph.x) * 1000),
                                              n((contour[p].second + glyph.y) * 1000),
                                              p == 0 ? "m" : "l"});
        path += "h\n";
      }
      const double gx0 = o.bounds[0] + glyph.x, gy0 = o.bounds[1] + glyph.y;
      const double gx1 = o.bounds[2] + glyph.x, gy1 = o.bounds[3] + glyph.y;
      if (!boxed) {
        lx = gx0, ly = gy0, ux = gx1, uy = gy1;
        boxed = true;
      } else {
        lx = std::min(lx, gx0), ly = std::min(ly, gy0);
        ux = std::max(ux, gx1), uy = std::max(uy, gy1);
      }
    }
    if (boxed) {
      lx = std::floor(lx * 1000), ly = std::floor(ly * 1000);
      ux = std::ceil(ux * 1000), uy = std::ceil(uy * 1000);
    }
    group.fllx = std::min(group.fllx, lx), group.flly = std::min(group.flly, ly);
    group.furx = std::max(group.furx, ux), group.fury = std::max(group.fury, uy);
    std::string proc = detail::fill("{} 0 {} {} {} {} d1\n",
                                    {n(cluster.advance * 1000), n(lx), n(ly), n(ux), n(uy)});
    proc += path;
    if (!path.empty()) proc += "f\n";
    const std::string glyph_name = "g" + detail::hex(code, 2);
    group.procs.set(glyph_name, Object(doc.add(Object(Stream::flate(Dict{}, proc)))));
    group.differences.push_back(Object::name(glyph_name));
    group.widths.emplace_back(std::round(cluster.advance * 1000));
    if (!cluster.text.empty())
      group.unicode_lines.push_back("<" + detail::hex(code, 2) + "> <" + utf16_hex(cluster.text) + ">\n");
  }

  // The group's Type3 font with its descriptor and ToUnicode map.
  ObjRef add_font(GlyphGroup& group, std::size_t count) {
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CMapType 2 def\n"
        "1 begincodespacerange\n<01> <FF>\nendcodespacerange\n";
    for (std::size_t b = 0; b < group.unicode_lines.size(); b += kBlock) {
      const std::size_t m = std::min(kBlock, group.unicode_lines.size() - b);
      std::string joined;
      for (std::size_t j = 0; j < m; ++j) joined += group.unicode_lines[b + j];
      cmap += detail::fill("{} beginbfchar\n{}endbfchar\n", {std::to_string(m), joined});
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const ObjRef to_unicode = doc.add(Object(Stream::flate(Dict{}, cmap)));
    const std::string family = group.all_arabic ? "Arabic" : group.all_thai ? "Thai" : "Folium Shaped Text";
    std::string font_name = family;
    std::erase(font_name, ' ');
    Dict descriptor;
    descriptor.set("Type", Object::name("FontDescriptor"));
    descriptor.set("FontName", Object::name(font_name));
    descriptor.set("FontFamily", Object(PdfString::text(family)));
    descriptor.set("Flags", Object(std::int64_t{4}));
    descriptor.set("ItalicAngle", Object(std::int64_t{0}));
    const ObjRef descriptor_ref = doc.add(Object(std::move(descriptor)));
    Dict font;
    font.set("Type", Object::name("Font"));
    font.set("Subtype", Object::name("Type3"));
    font.set("FontDescriptor", Object(descriptor_ref));
    font.set("FontBBox", Object(Array{Object(group.fllx), Object(group.flly), Object(group.furx), Object(group.fury)}));
    font.set("FontMatrix", Object(Array{Object(0.001), Object(std::int64_t{0}),
                                        Object(std::int64_t{0}), Object(0.001),
                                        Object(std::int64_t{0}), Object(std::int64_t{0})}));
    font.set("FirstChar", Object(std::int64_t{1}));
    font.set("LastChar", Object(static_cast<std::int64_t>(count)));
    font.set("Widths", Object(std::move(group.widths)));
    Dict encoding;
    encoding.set("Type", Object::name("Encoding"));
    encoding.set("Differences", Object(std::move(group.differences)));
    font.set("Encoding", Object(std::move(encoding)));
    font.set("CharProcs", Object(std::move(group.procs)));
    font.set("ToUnicode", Object(to_unicode));
    return doc.add(Object(std::move(font)));
  }

  // The font under a resource name neither the page nor the item holds yet.
  void name_font(const ObjRef& font_ref) {
    const auto taken = [&](const std::string& name) {
      return page_fonts.contains(name) || item_fonts.contains(name) ||
             std::ranges::find(chosen, name) != chosen.end();
    };
    std::string name = "FLAr" + std::to_string(font_ref.num);
    for (std::size_t k = 1; taken(name); ++k)
      name = "FLAr" + std::to_string(font_ref.num) + "_" + std::to_string(k);
    chosen.push_back(name);
    item_fonts.set(name, Object(font_ref));
    font_names.push_back(name);
  }

  void write_text() {
    data += detail::fill("BT {} {} {} rg\n",
                         {n(unit_clamped(content.color[0])), n(unit_clamped(content.color[1])),
                          n(unit_clamped(content.color[2]))});
    std::string standard(base_font(static_cast<Family>(std::min<std::uint8_t>(content.family, 2)),
                                   content.bold, content.italic));
    std::erase(standard, '-');
    standard = "FLF" + standard;
    for (std::size_t i = 0; i < lines.size(); ++i) write_line(i, standard);
    data += "ET\n";
  }

  // Line `i`, aligned in the item's box, its plain pieces in the standard font and its
  // clusters in theirs.
  void write_line(std::size_t i, const std::string& standard) {
    const double left = std::min(content.rect[0], content.rect[2]);
    const double right = std::max(content.rect[0], content.rect[2]);
    const double top = std::max(content.rect[1], content.rect[3]);
    const double box_width = right - left;
    const LaidLine& line = lines[i];
    data += "/Span <</ActualText <FEFF" + utf16_hex(line.text) + ">>> BDC\n";
    const double y = top - (1.2 * static_cast<double>(i) + 0.95) * content.font_size;
    double x = left;
    double tw = 0;
    const auto spaces = static_cast<double>(std::ranges::count(line.text, ' '));
    switch (content.alignment) {
      case 1:
        x = left + (box_width - line.width) * 0.5;
        break;
      case 2:
        x = right - line.width;
        break;
      case 3:
        if (i + 1 < lines.size() && spaces > 0)
          tw = std::max(box_width - line.width, 0.0) / spaces;
        x = line.right_to_left ? right - line.width - spaces * tw : left;
        break;
      default:
        break;
    }
    std::optional<std::size_t> current;  // kGroup-th font index, or none; standard as npos
    constexpr std::size_t kStandard = static_cast<std::size_t>(-1);
    for (const Piece& piece : line.pieces) {
      if (const auto* plain = std::get_if<PlainPiece>(&piece)) {
        data += detail::fill("/{} {} Tf {} Tw 1 0 0 1 {} {} Tm {} Tj\n",
                             {standard, n(content.font_size), n(tw), n(x), n(y),
                              folium_fonts::literal(folium_fonts::win_ansi(plain->text))});
        current = kStandard;
        x += standard_width(content, plain->text) +
             static_cast<double>(std::ranges::count(plain->text, ' ')) * tw;
        continue;
      }
      for (const auto& cluster : std::get<ShapedPiece>(piece).clusters) {
        const std::size_t number = number_of(cluster);
        const std::size_t group = number / kGroup;
        const char code = static_cast<char>(number % kGroup + 1);
        if (current != group) {
          data += detail::fill("/{} {} Tf ", {font_names[group], n(content.font_size)});
          current = group;
        }
        data += detail::fill("1 0 0 1 {} {} Tm {} Tj\n",
                             {n(x), n(y), folium_fonts::literal(std::string(1, code))});
        x += cluster.advance * content.font_size + (cluster.text == " " ? tw : 0.0);
      }
    }
    data += "EMC\n";
  }
};

}  // namespace

std::expected<void, EditError> draw_laid_shaped(Document& doc, const TextContent& content,
                                                const std::vector<LaidLine>& lines,
                                                const Dict& page_fonts, Dict& item_fonts,
                                                std::string& data) {
  ShapedDrawing drawing{doc, content, lines, page_fonts, item_fonts, data};
  drawing.collect_clusters();
  if (auto read = drawing.read_outlines(); !read) return read;
  drawing.make_fonts();
  drawing.write_text();
  return {};
}

}  // namespace folium_edit::added
