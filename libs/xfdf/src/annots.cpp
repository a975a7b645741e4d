// The annotation elements of an XFDF document: written from a document's comments and
// read back into annotation dictionaries, with the number and colour forms they share.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "folium/cos/decimal.hpp"
#include "folium/cos/listed.hpp"
#include "folium/forms/forms.hpp"
#include "folium/xfdf/xfdf.hpp"
#include "comments.hpp"
#include "src/text.hpp"

namespace folium_xfdf {

using namespace folium_cos::object;

// Turns a document's comments into XFDF elements and one XFDF element back into an annotation
// dictionary. Writing goes over the pages twice: first to collect the names replies refer to, then
// to append one line per comment to the caller's string. Reading fills a new dictionary and leaves
// adding it to a document to the caller. Both directions use the same tables of text keys and flag
// words, so a row changed there changes what is written and what is read. Numbers go out through
// one short decimal form, and those read from a file are clamped before they are stored.
const CommentKind COMMENT_KINDS[17] = {
    {"Text", "text"},         {"FreeText", "freetext"},   {"Line", "line"},
    {"Square", "square"},     {"Circle", "circle"},       {"Polygon", "polygon"},
    {"PolyLine", "polyline"}, {"Highlight", "highlight"}, {"Underline", "underline"},
    {"Squiggly", "squiggly"}, {"StrikeOut", "strikeout"}, {"Stamp", "stamp"},
    {"Caret", "caret"},       {"Ink", "ink"},             {"FileAttachment", "fileattachment"},
    {"Sound", "sound"},       {"Redact", "redact"}};

// Compares the PDF name exactly, case included: "FreeText" matches, the element name "freetext"
// does not.
bool is_comment_kind(std::string_view subtype) {
  return std::ranges::any_of(COMMENT_KINDS, [&](const CommentKind& k) { return k.subtype == subtype; });
}

namespace {

struct FlagWord {
  // The mask itself, not a bit position: a value of 132 is 128 + 4, "print" and "locked".
  std::int64_t bit;
  std::string_view word;
};
constexpr FlagWord FLAG_WORDS[] = {{1, "invisible"}, {2, "hidden"},   {4, "print"},
                                   {8, "nozoom"},    {16, "norotate"}, {32, "noview"},
                                   {64, "readonly"}, {128, "locked"},  {256, "togglenoview"}};

// The text attributes, in the order they are written; replyType and icon follow them.
struct TextKey {
  std::string_view attribute;
  std::string_view key;
};
// The reader handles the RT and Name rows apart from this table's loop, because those two are
// stored as names and the rest as strings. A further row holding a name needs the same treatment
// there.
constexpr TextKey TEXT_KEYS[] = {{"name", "NM"},          {"title", "T"},
                                 {"subject", "Subj"},     {"date", "M"},
                                 {"creationdate", "CreationDate"}, {"replyType", "RT"},
                                 {"state", "State"},      {"statemodel", "StateModel"},
                                 {"icon", "Name"}};

// A string's text or a name's display text of a value, resolved.
std::optional<std::string> value_text(const Document& doc, const Object* value) {
  if (!value) return std::nullopt;
  const auto v = doc.resolve(*value);
  if (const auto* s = v->as_string()) return s->to_text();
  if (const auto name = v->as_name()) return folium_forms::name_text(*name);
  // A value of another type gives nothing, and the writers then leave the attribute or element
  // out.
  return std::nullopt;
}

std::optional<double> number_of(const Document& doc, const Object* value) {
  if (!value) return std::nullopt;
  return doc.resolve(*value)->as_f64();
}

std::string joined(const std::vector<double>& nums, std::size_t from = 0, std::size_t count = SIZE_MAX) {
  std::string out;
  // The default count is tested before the addition, so that from + count cannot wrap around. With
  // four numbers, from 2 and count 2 give the last two.
  const std::size_t end = count == SIZE_MAX ? nums.size() : std::min(nums.size(), from + count);
  for (std::size_t i = from; i < end; ++i) {
    if (i > from) out += ',';
    out += n(nums[i]);
  }
  return out;
}

// Pairs "x,y" joined with ";"; an odd last number is left out.
std::string pairs(const std::vector<double>& nums) {
  std::string out;
  // Comparing i + 1 with the size, rather than i with size - 1, keeps an empty list from wrapping
  // around. The numbers 1, 2, 3 give "1,2".
  for (std::size_t i = 0; i + 1 < nums.size(); i += 2) {
    if (i) out += ';';
    out += n(nums[i]);
    out += ',';
    out += n(nums[i + 1]);
  }
  return out;
}

// The count of components picks the colour space: one is grey, three RGB, four CMYK; any other
// count, zero included, gives no colour. CMYK 0, 0.5, 1, 0.2 becomes 0.8, 0.4, 0 and so "#CC6600".
std::optional<std::string> colour(const std::vector<double>& c) {
  double r = 0, g = 0, b = 0;
  if (c.size() == 1) r = g = b = c[0];
  else if (c.size() == 3) r = c[0], g = c[1], b = c[2];
  else if (c.size() == 4) {
    r = (1 - c[0]) * (1 - c[3]);
    g = (1 - c[1]) * (1 - c[3]);
    b = (1 - c[2]) * (1 - c[3]);
  } else
    return std::nullopt;
  std::string out = "#";
  for (double v : {r, g, b}) {
    if (!(v >= 0)) v = 0;  // NaN too
    // With both bounds applied the rounded value is 0 to 255, which is two hex digits and fits the
    // three-byte buffer with its terminator.
    v = std::min(v, 1.0);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(std::round(v * 255)));
    out += hex;
  }
  return out;
}

// A name's bytes as UTF-8 text, escaped.
std::string name_utf8(std::string_view bytes) { return esc(detail::utf8_lossy(bytes)); }

// Puts the value between the quotes as it stands, so text from the document must be escaped by the
// caller first.
void attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

// The whole value as a decimal number (no white space); out-of-range values do not read.
std::optional<double> decimal(std::string_view s) {
  // The whole text has to be checked here, since from_chars would stop quietly after the 12 of
  // "12pt". The front() call below also needs a text that is not empty.
  if (!detail::is_decimal(s)) return std::nullopt;
  // from_chars takes a leading minus but no plus, so a plus is stepped over.
  const char* first = s.data() + (s.front() == '+' ? 1 : 0);
  double v = 0;
  const auto r = std::from_chars(first, s.data() + s.size(), v);
  if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  return v;
}

double kept(double v) { return std::clamp(v, -MAX_DATA_NUMBER, MAX_DATA_NUMBER); }

// Each number is clamped to the data limit in either direction: 5e12 is kept as 1e9.
std::vector<double> numbers(std::string_view text) {
  auto list = csv(text);
  for (double& v : list) v = kept(v);
  return list;
}

Array reals(const std::vector<double>& nums) {
  Array a;
  a.reserve(nums.size());
  for (double v : nums) a.emplace_back(v);
  return a;
}

// Line breaks of an element text become carriage returns.
std::string carriage_returns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF pair is dropped and its LF becomes the CR, so a pair gives one break and
    // not two. A lone CR is copied.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' ? '\r' : text[i];
  }
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Folds ASCII letters only, whatever the locale; other bytes must be equal.
           const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return low(x) == low(y);
         });
}

}  // namespace

std::string n(double number) { return folium_cos::short_decimal(number, 4); }

std::vector<double> nums_of(const Document& doc, const Object* value) {
  // A value that yields no list of numbers comes back as an empty vector, so callers check the
  // size and need no separate test for a missing key.
  return folium_cos::document::listed_numbers(doc, value).value_or(std::vector<double>{});
}

std::optional<std::array<double, 3>> parse_hex(std::string_view text) {
  auto t = detail::trim(text);
  while (t.starts_with('#')) t.remove_prefix(1);
  // Exactly six digits are needed; the three-digit short form is refused. "##FF8000" reads as 1,
  // about 0.502 and 0.
  if (t.size() != 6) return std::nullopt;
  std::array<double, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    unsigned v = 0;
    const auto piece = t.substr(2 * i, 2);
    // Both digits are checked first because from_chars would read "1G" as 1, and its result isn't
    // looked at below. The cast is needed as isxdigit is undefined for negative char values.
    if (!std::isxdigit(static_cast<unsigned char>(piece[0])) ||
        !std::isxdigit(static_cast<unsigned char>(piece[1])))
      return std::nullopt;
    std::from_chars(piece.data(), piece.data() + 2, v, 16);
    out[i] = v / 255.0;
  }
  return out;
}

Array arr(double a, double b, double c, double d) { return Array{a, b, c, d}; }

std::optional<std::string> text_of(const Document& doc, const Dict& dict) {
  return value_text(doc, dict.get("NM"));
}

void xfdf_annots(const Document& doc, std::string& out) {
  const auto pages = detail::page_refs(doc);
  // Reply names: the /NM of every comment listed by reference.
  std::unordered_map<ObjRef, std::string> names;
  // All pages are gone through before anything is written, because a reply may name a comment on a
  // later page.
  for (const auto& page : pages) {
    for (const auto& entry : detail::annots_of(doc, page)) {
      const auto ref = entry.as_ref();
      // A comment held directly in the page's list has no reference for a reply to point to; it is
      // still written in the second pass.
      if (!ref) continue;
      const auto d = doc.dict(entry);
      if (!d) continue;
      if (auto text = text_of(doc, *d)) names[*ref] = std::move(*text);
    }
  }
  // The index counts from zero and is the page number given for the comment and for its popup.
  for (std::size_t index = 0; index < pages.size(); ++index) {
    for (const auto& entry : detail::annots_of(doc, pages[index])) {
      const auto d = doc.dict(entry);
      if (!d) continue;
      const auto subtype = d->name("Subtype");
      if (!subtype) continue;
      const auto kind = std::ranges::find_if(COMMENT_KINDS, [&](const CommentKind& k) { return k.subtype == *subtype; });
      // Annotations outside the table, such as links and form widgets, are not written.
      if (kind == std::end(COMMENT_KINDS)) continue;
      std::string attrs;
      attribute(attrs, "page", std::to_string(index));
      // Opposite corners may be stored in either order; sorting puts the lower left first, so 200,
      // 50, 100, 80 is written "100,50,200,80".
      if (const auto r = nums_of(doc, d->get("Rect")); r.size() == 4)
        attribute(attrs, "rect",
                  n(std::min(r[0], r[2])) + "," + n(std::min(r[1], r[3])) + "," +
                      n(std::max(r[0], r[2])) + "," + n(std::max(r[1], r[3])));
      for (const auto& [attr, key] : TEXT_KEYS)
        if (const auto text = value_text(doc, d->get(key))) attribute(attrs, attr, esc(*text));
      {
        const auto f = detail::flags_of(doc, *d);
        std::string words;
        // Bits without a word in the table are left out, and with no known bit set there is no
        // flags attribute at all.
        for (const auto& [bit, word] : FLAG_WORDS)
          if (f & bit) {
            if (!words.empty()) words += ',';
            words += word;
          }
        if (!words.empty()) attribute(attrs, "flags", words);
      }
      if (const auto c = colour(nums_of(doc, d->get("C")))) attribute(attrs, "color", *c);
      if (const auto c = colour(nums_of(doc, d->get("IC")))) attribute(attrs, "interior-color", *c);
      if (const auto ca = number_of(doc, d->get("CA"))) attribute(attrs, "opacity", n(*ca));
      if (const Object* bs = d->get("BS")) {
        if (const auto border = doc.dict(*bs))
          if (const auto w = number_of(doc, border->get("W"))) attribute(attrs, "width", n(*w));
      }
      if (const auto q = nums_of(doc, d->get("QuadPoints")); !q.empty()) attribute(attrs, "coords", joined(q));
      if (const auto l = nums_of(doc, d->get("L")); l.size() == 4) {
        attribute(attrs, "start", joined(l, 0, 2));
        attribute(attrs, "end", joined(l, 2, 2));
      }
      // Kept outside the array test because the callout branch uses it too. The value is either an
      // array or a name, so "head" is written at most once; a repeated attribute would make the
      // XML malformed.
      const auto le = d->get("LE") ? doc.resolve(*d->get("LE")) : nullptr;
      if (le && le->as_array() && le->as_array()->size() == 2) {
        const auto end_name = [&](const Object& e) {
          const auto v = doc.resolve(e);
          const auto name = v->as_name();
          // An ending that isn't a name is written as "None", which keeps head and tail a pair.
          return name ? name_utf8(*name) : std::string("None");
        };
        attribute(attrs, "head", end_name((*le->as_array())[0]));
        attribute(attrs, "tail", end_name((*le->as_array())[1]));
      }
      // Four or six numbers are a line of two or three points. The fringe, the intent and a single
      // line ending are written only along with such a line.
      if (const auto cl = nums_of(doc, d->get("CL")); cl.size() == 4 || cl.size() == 6) {
        attribute(attrs, "callout", joined(cl));
        if (const auto rd = nums_of(doc, d->get("RD")); rd.size() == 4) attribute(attrs, "fringe", joined(rd));
        if (const Object* it = d->get("IT")) {
          const auto intent = doc.resolve(*it);
          if (const auto name = intent->as_name()) attribute(attrs, "intent", name_utf8(*name));
        }
        if (le)
          if (const auto name = le->as_name()) attribute(attrs, "head", name_utf8(*name));
      }
      // Only a reference can be looked up in the names; a target without a /NM leaves the reply
      // without this attribute.
      if (const auto irt = d->get("IRT") ? d->get("IRT")->as_ref() : std::nullopt) {
        if (const auto found = names.find(*irt); found != names.end())
          attribute(attrs, "inreplyto", esc(found->second));
      }
      out += '<';
      out += kind->element;
      out += attrs;
      out += '>';
      if (const auto text = value_text(doc, d->get("Contents")))
        out += "<contents>" + esc(*text) + "</contents>";
      if (const auto text = value_text(doc, d->get("DA")))
        out += "<defaultappearance>" + esc(*text) + "</defaultappearance>";
      if (const Object* ink = d->get("InkList")) {
        const auto v = doc.resolve(*ink);
        // An absent or empty list writes no element, but a gesture without points inside a filled
        // list still gets its empty element.
        if (const auto* gestures = v->as_array(); gestures && !gestures->empty()) {
          out += "<inklist>";
          for (const auto& g : *gestures) out += "<gesture>" + pairs(nums_of(doc, &g)) + "</gesture>";
          out += "</inklist>";
        }
      }
      if (const auto v = nums_of(doc, d->get("Vertices")); v.size() >= 2)
        out += "<vertices>" + pairs(v) + "</vertices>";
      if (const Object* popup = d->get("Popup")) {
        if (const auto p = doc.dict(*popup)) {
          if (const auto r = nums_of(doc, p->get("Rect")); r.size() == 4) {
            const Object* open = p->get("Open");
            // Only a boolean true counts as open; a missing value or one of another type is
            // written "no".
            const bool is_open = open && doc.resolve(*open)->as_bool() == std::optional<bool>(true);
            out += "<popup page=\"" + std::to_string(index) + "\" rect=\"" + joined(r) +
                   "\" open=\"" + (is_open ? "yes" : "no") + "\"/>";
          }
        }
      }
      out += "</";
      out += kind->element;
      out += ">\n";
    }
  }
}

// Builds the dictionary from the subtype and page the caller gives; the element's own name and
// page attribute aren't consulted. A missing rect, or one without exactly four numbers, ends the
// reading with nothing. Most other malformed values just leave their own key out.
std::optional<Dict> annot_from_xml(const xml::Element& element, std::string_view subtype, ObjRef page) {
  Dict d;
  d.set("Type", Object::name("Annot"));
  d.set("Subtype", Object::name(subtype));
  d.set("P", Object(page));
  const auto rect_text = element.attribute("rect");
  if (!rect_text) return std::nullopt;
  const auto rect = numbers(*rect_text);
  if (rect.size() != 4) return std::nullopt;
  d.set("Rect", Object(arr(rect[0], rect[1], rect[2], rect[3])));
  for (const auto& [attr, key] : TEXT_KEYS) {
    if (key == "RT" || key == "Name") continue;
    if (const auto value = element.attribute(attr)) d.set(key, Object(PdfString::text(*value)));
  }
  // "group" in any letter case gives Group, and every other value, the empty one included, gives
  // R.
  if (const auto value = element.attribute("replyType"))
    d.set("RT", Object::name(iequals(*value, "group") ? "Group" : "R"));
  if (const auto value = element.attribute("icon")) d.set("Name", Object::name(*value));
  {
    // Without the attribute the comment is set to print. "Print, locked" gives 4 + 128 = 132,
    // while an unknown word adds no bit and an empty attribute gives 0.
    const auto flags = element.attribute("flags").value_or("print");
    std::int64_t f = 0;
    std::size_t start = 0;
    for (;;) {
      const auto comma = flags.find(',', start);
      // npos passed as the length takes the rest of the text, which is the last word.
      const auto piece = detail::trim(flags.substr(start, comma == std::string_view::npos ? comma : comma - start));
      for (const auto& [bit, word] : FLAG_WORDS)
        if (iequals(piece, word)) f |= bit;
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    d.set("F", Object(f));
  }
  // Colours are stored as three RGB components, also when the comment they were exported from used
  // grey or CMYK.
  for (const auto& [attr, key] : {std::pair{"color", "C"}, std::pair{"interior-color", "IC"}}) {
    if (const auto value = element.attribute(attr))
      if (const auto c = parse_hex(*value)) d.set(key, Object(Array{(*c)[0], (*c)[1], (*c)[2]}));
  }
  // A number outside 0 to 1 is pulled to the nearer end, so "1.5" becomes 1; a text that isn't a
  // decimal sets nothing.
  if (const auto value = element.attribute("opacity"))
    if (const auto ca = decimal(*value)) d.set("CA", Object(std::clamp(*ca, 0.0, 1.0)));
  if (const auto value = element.attribute("width"))
    if (const auto w = decimal(*value)) {
      Dict bs;
      bs.set("W", Object(std::clamp(*w, 0.0, MAX_DATA_NUMBER)));
      // The style name S stands for a solid border.
      bs.set("S", Object::name("S"));
      d.set("BS", Object(std::move(bs)));
    }
  if (const auto value = element.attribute("coords")) d.set("QuadPoints", Object(reals(numbers(*value))));
  {
    const auto start = element.attribute("start");
    const auto end = element.attribute("end");
    // A line needs both ends with two numbers each; with either one missing or misshapen no L is
    // set.
    if (start && end) {
      const auto a = numbers(*start);
      const auto b = numbers(*end);
      if (a.size() == 2 && b.size() == 2) d.set("L", Object(arr(a[0], a[1], b[0], b[1])));
    }
  }
  // Read outside the block below because a callout uses it again.
  const auto head = element.attribute("head");
  {
    const auto tail = element.attribute("tail");
    // One attribute is enough: the other end is filled with None, so the array has two names.
    if (head || tail)
      d.set("LE", Object(Array{Object::name(head.value_or("None")), Object::name(tail.value_or("None"))}));
  }
  if (const auto value = element.attribute("callout")) {
    const auto cl = numbers(*value);
    if (cl.size() == 4 || cl.size() == 6) {
      d.set("CL", Object(reals(cl)));
      if (const auto fringe = element.attribute("fringe")) {
        const auto rd = numbers(*fringe);
        if (rd.size() == 4) d.set("RD", Object(reals(rd)));
      }
      d.set("IT", Object::name(element.attribute("intent").value_or("FreeTextCallout")));
      // A callout has one line ending, stored as a plain name. This replaces the two-name array
      // set above, so it must run after it; without a head the array that a tail alone produced is
      // taken out again.
      if (head) d.set("LE", Object::name(*head));
      else d.remove("LE");
    }
  }
  // Children are matched by local name, whatever their prefix, and names not handled here, such as
  // popup, are passed over. When a child is repeated, the last value set stands.
  for (const auto& child : element.children()) {
    const auto name = child.local_name();
    if (name == "contents") {
      d.set("Contents", Object(PdfString::text(carriage_returns(child.text()))));
    } else if (name == "defaultappearance") {
      // The appearance string is stored byte for byte, without the line break change that Contents
      // goes through.
      d.set("DA", Object(PdfString{std::string(child.text()), false}));
    } else if (name == "inklist") {
      Array gestures;
      for (const auto& g : child.children()) {
        if (g.local_name() != "gesture") continue;
        std::vector<double> all;
        const auto text = g.text();
        std::size_t start = 0;
        // The points of a gesture end up in one flat list: "1,2;3,4" gives 1, 2, 3, 4. A trailing
        // semicolon leaves an empty last piece, which adds nothing.
        for (;;) {
          const auto semi = text.find(';', start);
          const auto piece = numbers(text.substr(start, semi == std::string_view::npos ? semi : semi - start));
          all.insert(all.end(), piece.begin(), piece.end());
          if (semi == std::string_view::npos) break;
          start = semi + 1;
        }
        gestures.emplace_back(reals(all));
      }
      d.set("InkList", Object(std::move(gestures)));
    } else if (name == "vertices") {
      auto v = numbers(child.text());
      // A coordinate without its partner is dropped, as on writing: "1,2,3" keeps 1 and 2. If no
      // full pair is left, Vertices isn't set.
      if (v.size() % 2) v.pop_back();
      if (v.size() >= 2) d.set("Vertices", Object(reals(v)));
    }
  }
  return d;
}

}  // namespace folium_xfdf
