// Reading redaction marks from their annotations, and clearing them unapplied.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/listed.hpp"
#include "folium/cos/names.hpp"
#include "folium/model/pages.hpp"
#include "folium/redact/redact.hpp"

namespace folium_redact {

using namespace folium_cos::names;

namespace {

// Turns Redact annotations into Mark values and can take those annotations off the pages again.
// marks walks the Annots of each page and mark_of builds one Mark: its areas from QuadPoints or
// else from Rect, then fill, overlay text, font, colour, alignment and repetition. A missing or
// malformed optional entry falls back to a default, whereas an annotation without a usable area
// gives no mark. clear_marks calls marks to learn what to remove and then rewrites the Annots of
// the pages concerned. Marks are identified by the annotation's object reference, so annotations
// written directly into the array are passed over.
bool is_number(const Object& o) {
  return o.kind() == Object::Kind::Integer || o.kind() == Object::Kind::Real;
}

// The numbers among an array's elements as they stand (references inside not followed).
std::vector<double> numbers_of(const Document& store, const Object* value) {
  std::vector<double> out;
  if (!value) return out;
  const auto held = store.resolve(*value);
  // Elements of other kinds are dropped without leaving a gap: [1 /X 2] gives 1 and 2.
  if (const Array* a = held->as_array())
    for (const Object& e : *a)
      if (is_number(e)) out.push_back(*e.as_f64());
  return out;
}

// The dictionary of an object, or of a stream.

std::vector<Rect> quad_rects(const Document& store, const Dict& annot) {
  // An empty result, whether from a missing entry, a wrong type or too few numbers, makes mark_of
  // fall back to Rect.
  std::vector<Rect> out;
  const auto* quads = annot.get("QuadPoints");
  if (!quads || !store.resolve(*quads)->as_array()) return out;
  const std::vector<double> n = numbers_of(store, quads);
  // Eight numbers are the four corners of one quadrilateral. An incomplete last group is ignored,
  // so 18 numbers give two rectangles.
  for (std::size_t i = 0; i + 8 <= n.size(); i += 8) {
    // Starts at the first corner and grows to take in the other three, so their order does not
    // matter. Corners (0,0), (10,2), (0,10), (10,12) give the rectangle from (0,0) to (10,12).
    Rect r{n[i], n[i + 1], n[i], n[i + 1]};
    for (std::size_t k = 2; k < 8; k += 2) {
      r.x0 = std::min(r.x0, n[i + k]);
      r.x1 = std::max(r.x1, n[i + k]);
      r.y0 = std::min(r.y0, n[i + k + 1]);
      r.y1 = std::max(r.y1, n[i + k + 1]);
    }
    if (std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1))
      out.push_back(r);
  }
  return out;
}

// Reads one number as gray, three as RGB and four as CMYK; another count, zero included, gives no
// fill. overlay_content then paints nothing for the mark, not even its text.
std::optional<std::array<double, 3>> fill_of(const Document& store, const Dict& annot) {
  const auto* ic = annot.get("IC");
  if (!ic || !store.resolve(*ic)->as_array()) return std::nullopt;
  const std::vector<double> n = numbers_of(store, ic);
  switch (n.size()) {
    case 1: return std::array<double, 3>{n[0], n[0], n[0]};
    case 3: return std::array<double, 3>{n[0], n[1], n[2]};
    case 4:
      // Each RGB part is what its ink and the black leave over: 0 1 1 0 gives 1 0 0, red, and a
      // fourth number of 1 gives black whatever the others are.
      return std::array<double, 3>{(1 - n[0]) * (1 - n[3]), (1 - n[1]) * (1 - n[3]),
                                   (1 - n[2]) * (1 - n[3])};
    default: return std::nullopt;
  }
}

// A decimal number in the standard floating-point syntax, the whole token.
std::optional<double> parse_number(std::string_view token) {
  // std::from_chars accepts a minus sign but no plus, so one plus is taken off first: "+5" gives
  // 5, while "++5" is refused.
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty() || token.front() == '+') return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
  // Both tests are needed: the first refuses what is no number or out of range, the second a
  // number with something behind it, such as "12pt".
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return v;
}

// The code point at `i` of UTF-8 bytes and its length; an invalid sequence is one byte
// of U+FFFD.
std::pair<char32_t, std::size_t> code_point(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return {b, 1};
  // The lead byte gives the length; 0 marks a continuation byte that stands where a character
  // should begin.
  const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) return {0xFFFD, 1};
  // The mask keeps the payload bits of the lead byte, 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. C3 A9 gives 3, then 3 shifted by six with 0x29 added, which is E9.
  char32_t c = b & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto n = static_cast<unsigned char>(s[i + k]);
    // Only one byte is used up, so a space right after a broken lead byte is still seen as a
    // space.
    if ((n & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (n & 0x3F);
  }
  return {c, len};
}

bool unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The tokens are views into da and are valid only as long as its bytes are.
std::vector<std::string_view> tokens_of(std::string_view da) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < da.size();) {
    const auto [c, len] = code_point(da, i);
    if (unicode_space(c)) {
      // Nothing is added between two neighbouring spaces, so no token is empty.
      if (i > start) out.push_back(da.substr(start, i - start));
      start = i + len;
    }
    i += len;
  }
  if (start < da.size()) out.push_back(da.substr(start));
  return out;
}

// Leading slashes are dropped and the case of letters counts; a name not listed here becomes
// Helvetica.
MarkFont font_named(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  if (name == "TiRo" || name == "TimesRoman" || name == "Times-Roman") return MarkFont::Times;
  if (name == "Cour" || name == "Courier") return MarkFont::Courier;
  return MarkFont::Helvetica;
}

// The overlay's font, size and text colour from the default appearance string; a later
// operator overrides an earlier one, and operators other than g, rg and Tf change nothing.
void read_appearance(const Document& store, const Dict& annot, Mark& mark) {
  const auto* da = annot.get("DA");
  if (!da) return;
  // held has to outlive the loop below, because the tokens point into the bytes of its string.
  const auto held = store.resolve(*da);
  const auto* s = held->as_string();
  if (!s) return;
  const std::vector<std::string_view> t = tokens_of(s->bytes);
  // Operands stand before their operator, so each branch looks back and first checks that enough
  // tokens precede it. "/TiRo 9 Tf 1 0 0 rg" gives Times, size 9 and red.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == "g" && i >= 1) {
      if (auto v = parse_number(t[i - 1])) mark.text_color = {*v, *v, *v};
    } else if (t[i] == "rg" && i >= 3) {
      auto r = parse_number(t[i - 3]), g = parse_number(t[i - 2]), b = parse_number(t[i - 1]);
      if (r && g && b) mark.text_color = {*r, *g, *b};
    } else if (t[i] == "Tf" && i >= 2) {
      mark.font = font_named(t[i - 2]);
      const auto size = parse_number(t[i - 1]);
      // Zero makes text_in choose a size to suit the rectangle; a negative or unreadable size ends
      // up the same way.
      mark.font_size = size && *size > 0 ? *size : 0;
    }
  }
}

// Gives 0 for left, 1 for centre and 2 for right, as text_in reads them. A missing or non-numeric
// entry gives 1, and numbers outside the range go to the nearer end: 7 gives 2 and -1 gives 0.
std::uint8_t align_of(const Dict& annot) {
  const Object* q = annot.get("Q");
  if (!q) return 1;
  std::int64_t v = 0;
  if (q->kind() == Object::Kind::Integer) {
    v = *q->as_int();
  } else if (q->kind() == Object::Kind::Real) {
    const auto i = q->as_int();
    if (!i) return 1;
    v = *i;
  } else {
    return 1;
  }
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 2));
}

std::optional<Mark> mark_of(const Document& store, std::size_t page, ObjRef id, const Dict& annot) {
  // The comparison is between optionals, so an annotation without a Subtype fails it too.
  if (annot.name("Subtype") != std::optional<std::string_view>("Redact")) return std::nullopt;
  Mark mark;
  mark.page = page;
  mark.id = id;
  mark.rects = quad_rects(store, annot);
  // Rect counts only when the quadrilaterals gave nothing; with neither there is no area and no
  // mark.
  if (mark.rects.empty()) {
    const auto rect = rect_of(store, annot.get("Rect"));
    if (!rect) return std::nullopt;
    mark.rects.push_back(*rect);
  }
  mark.fill = fill_of(store, annot);
  if (const auto* text = annot.get("OverlayText")) {
    const auto held = store.resolve(*text);
    if (const auto* s = held->as_string()) mark.text = s->to_text();
  }
  read_appearance(store, annot, mark);
  mark.align = align_of(annot);
  if (const Object* repeat = annot.get("Repeat")) mark.repeat = repeat->as_bool().value_or(false);
  return mark;
}

}  // namespace

// Returns a copy, which lets clear_marks move elements out of it. Anything but an array counts as
// no annotations.
std::vector<Object> annots_of(const Document& store, const Dict& page) {
  const Object* annots = page.get("Annots");
  if (!annots) return {};
  const auto held = store.resolve(*annots);
  if (const Array* a = held->as_array()) return *a;
  return {};
}

// Accepts exactly four finite numbers and puts the corners in order: 90 20 10 60 becomes x from 10
// to 90 and y from 20 to 60.
std::optional<Rect> rect_of(const Document& store, const Object* value) {
  const auto listed = folium_cos::document::listed_numbers(store, value);
  if (!listed || listed->size() != 4) return std::nullopt;
  const std::vector<double>& n = *listed;
  for (double v : n)
    if (!std::isfinite(v)) return std::nullopt;
  return Rect{std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]),
              std::max(n[1], n[3])};
}

// Marks come in page order and, within a page, in the order of Annots. An annotation listed by two
// pages gives a mark for each.
std::vector<Mark> marks(const Document& store) {
  std::vector<Mark> out;
  const auto pages = folium_model::pages(store);
  for (std::size_t index = 0; index < pages.size(); ++index) {
    for (const Object& element : annots_of(store, pages[index].dict)) {
      const auto ref = element.as_ref();
      if (!ref) continue;
      // An annotation that cannot be loaded is skipped and does not fail the whole listing.
      const auto loaded = store.try_get(ref->num);
      if (!loaded || !*loaded) continue;
      const Dict* annot = (*loaded)->dict_view();
      if (!annot) continue;
      if (auto mark = mark_of(store, index, *ref, *annot)) out.push_back(std::move(*mark));
    }
  }
  return out;
}

// Without a page list all pages count; an empty list selects none and ends in no_marks. The result
// counts distinct mark annotations, not the dependent ones removed along with them.
std::expected<std::size_t, RedactError> clear_marks(
    Document& store, const std::optional<std::vector<std::size_t>>& pages) {
  std::set<ObjRef> removal;
  for (const Mark& mark : marks(store)) {
    if (pages && std::find(pages->begin(), pages->end(), mark.page) == pages->end()) continue;
    removal.insert(mark.id);
  }
  if (removal.empty()) return std::unexpected(RedactError::no_marks());
  const auto dropped = [&](const Object& element) {
    const auto ref = element.as_ref();
    if (!ref) return false;
    if (removal.contains(*ref)) return true;
    // An annotation whose Parent is being removed, such as a popup, goes with it and would
    // otherwise point to a mark no longer on the page.
    const auto target = store.get(ref->num);
    const Dict* d = target ? target->dict_view() : nullptr;
    const auto parent = d ? d->reference("Parent") : std::nullopt;
    return parent && removal.contains(*parent);
  };
  // All pages are searched, not just the selected ones, since another page may list the same
  // annotation or a dependent of it.
  for (const auto& page : folium_model::pages(store)) {
    Array kept;
    bool changed = false;
    for (Object& element : annots_of(store, page.dict)) {
      if (dropped(element)) {
        changed = true;
        continue;
      }
      kept.push_back(std::move(element));
    }
    if (!changed) continue;
    Object object = *store.get(page.reference.num);
    Dict* d = object.as_dict_mut();
    if (!d) {
      if (auto* s = object.as_stream_mut()) d = &s->dict;
    }
    if (!d) return std::unexpected(RedactError::cos(folium_cos::CosError::not_dictionary(page.reference)));
    // The shortened array is written into the page itself; an array object that Annots referred to
    // before is not changed.
    d->set("Annots", Object(std::move(kept)));
    store.set(page.reference.num, page.reference.gen, std::move(object));
  }
  return removal.size();
}

}  // namespace folium_redact
