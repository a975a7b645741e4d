// The flat list of every comment, sorted for reading.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "edit_common.hpp"
#include "folium/annot/edit.hpp"

namespace folium_annot {
namespace {

// The entry's numbers as f32, references followed; a non-number element counts as 0.
std::vector<float> floats(const Document& doc, const Dict& d, std::string_view key) {
  const std::vector<double> nums = detail::resolved_nums(doc, d.get(key), 0.0);
  std::vector<float> out;
  out.reserve(nums.size());
  for (const double n : nums) out.push_back(static_cast<float>(n));
  return out;
}

// The whole token must be a number, otherwise the result is 0: 0.5x gives 0, not 0.5.
// std::from_chars does not accept a leading plus sign, hence the skip.
float parse_float(std::string_view token) {
  float v = 0;
  const char* b = token.data();
  if (!token.empty() && token.front() == '+') ++b;
  const auto [end, ec] = std::from_chars(b, token.data() + token.size(), v);
  if (ec != std::errc() || end != token.data() + token.size()) return 0;
  return v;
}

// Turns CR LF and a lone CR into one LF each; the look-ahead keeps a CR LF pair from becoming two
// line breaks.
std::string line_feeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The six white-space characters of PDF syntax, NUL among them.
bool white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0';
}

}  // namespace

// Collects one entry for each annotation that has a comment subtype, then sorts. page and index
// are taken from the visit, so they still point to the annotation after sorting.
std::vector<Summary> summaries(const Document& doc) {
  std::vector<Summary> out;
  detail::for_each_annot(doc, [&](const detail::AnnotVisit& seen) {
    const Dict* d = &seen.dict;
    const auto subtype = d->name("Subtype");
    if (!subtype) return;
    Summary s;
    s.subtype = folium_cos::utf8::lossy_utf8(*subtype);
    if (!is_comment_subtype(s.subtype)) return;
    s.page = seen.page;
    s.index = seen.index;
    // Puts the corners in order, so 200 120 100 100 becomes 100 100 200 120; the sort below relies
    // on element 3 being the top. A NaN in the second corner gives way to the first.
    if (const auto r = floats(doc, *d, "Rect"); r.size() == 4) {
      const auto lo = [](float a, float b) { return std::isnan(b) ? a : std::min(a, b); };
      const auto hi = [](float a, float b) { return std::isnan(b) ? a : std::max(a, b); };
      s.rect = {lo(r[0], r[2]), lo(r[1], r[3]), hi(r[0], r[2]), hi(r[1], r[3])};
    }
    if (const auto c = floats(doc, *d, "C"); c.size() == 3) s.color = std::array<float, 3>{c[0], c[1], c[2]};
    if (s.subtype == "FreeText") {
      if (const auto da = text_value(doc, *d, "DA")) {
        std::vector<std::string_view> tokens;
        std::size_t at = 0;
        while (at < da->size()) {
          while (at < da->size() && white((*da)[at])) ++at;
          const std::size_t start = at;
          while (at < da->size() && !white((*da)[at])) ++at;
          if (at > start) tokens.push_back(std::string_view(*da).substr(start, at - start));
        }
        const auto rg = std::find(tokens.begin(), tokens.end(), "rg");
        // The three tokens before the first rg are the text colour, and they override /C: 0 0 1 rg
        // /Helv 12 Tf gives blue. The distance check keeps rg - 3 inside the vector.
        if (rg != tokens.end() && rg - tokens.begin() >= 3)
          s.color = std::array<float, 3>{parse_float(*(rg - 3)), parse_float(*(rg - 2)),
                                         parse_float(*(rg - 1))};
      }
    }
    const auto q = floats(doc, *d, "QuadPoints");
    // Only full groups of eight are taken: 20 numbers give two quads and the last four are
    // dropped.
    for (std::size_t k = 0; k + 8 <= q.size(); k += 8) {
      std::array<float, 8> quad{};
      std::copy_n(q.begin() + static_cast<std::ptrdiff_t>(k), 8, quad.begin());
      s.quads.push_back(quad);
    }
    if (const Object* irt = d->get("IRT")) {
      const auto target = doc.resolve(*irt);
      // The parent is given by its /NM name and not by object number, so a reply to a comment
      // without /NM has no in_reply_to.
      if (const Dict* t = target->dict_view()) s.in_reply_to = text_value(doc, *t, "NM");
    }
    s.author = text_value(doc, *d, "T");
    if (auto c = text_value(doc, *d, "Contents")) s.contents = line_feeds(*c);
    s.modified = text_value(doc, *d, "M");
    s.name = text_value(doc, *d, "NM");
    s.state = text_value(doc, *d, "State");
    if (const Object* f = d->get("F")) {
      const auto v = doc.resolve(*f);
      std::int64_t bits = 0;
      // Whole reals count as flag words too. The clamp keeps the value within int64, since
      // converting a larger double would be undefined.
      if (v->kind() == Object::Kind::Integer) bits = *v->as_int();
      else if (const auto* r = std::get_if<double>(&v->value); r && std::isfinite(*r) && std::trunc(*r) == *r)
        bits = static_cast<std::int64_t>(std::clamp(*r, -9.2e18, 9.2e18));
      s.locked = (bits & 128) != 0;
    }
    if (const Object* it = d->get("IT")) {
      const auto v = doc.resolve(*it);
      if (const auto name = v->as_name()) s.intent = folium_cos::utf8::lossy_utf8(*name);
    }
    s.fill_sign = is_fill_sign(doc, *d);
    out.push_back(std::move(s));
  });
  // By page, then from the top of the page down. Equal tops keep the order in which they were
  // visited, which is why the sort is stable.
  std::stable_sort(out.begin(), out.end(), [](const Summary& a, const Summary& b) {
    if (a.page != b.page) return a.page < b.page;
    // IEEE total order, descending.
    const auto key = [](float f) {
      std::int32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      // As integers, the bits of positive floats already sort correctly, while negative ones run
      // backwards; flipping their lower 31 bits turns them round, so -0 becomes -1, just below +0.
      // NaN gets a fixed place as well, which gives std::stable_sort the consistent order it
      // requires; a plain > on floats would not.
      return bits < 0 ? bits ^ std::numeric_limits<std::int32_t>::max() : bits;
    };
    return key(a.rect[3]) > key(b.rect[3]);
  });
  return out;
}

}  // namespace folium_annot
