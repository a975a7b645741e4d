// The page side of the checker: one scan of each checked page's content (and the forms it
// paints) for painting outside tagged content and the fonts it selects, then the rules that
// read the scan and the pages' annotations.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "folium/content/walk.hpp"
#include "check_parts.hpp"
#include "folium/a11y/finding_texts.hpp"
#include "folium/a11y/tags.hpp"
#include "folium/content/content.hpp"
#include "folium/cos/listed.hpp"
#include "folium/cos/number_array.hpp"

namespace folium_a11y::content {
namespace {

namespace text = finding_text;
using folium_content::Op;

namespace walk = folium_content::walk;
using walk::Operator;

// Painted paths (the ending n aside) and shadings.
bool painting(Operator o) { return (walk::paints_path(o) && o != Operator::end_path) || o == Operator::shading; }

// Only the first operand, the tag, is tested, so both the BMC and the BDC spelling of an artifact
// match. A marked-content operator with no operands is not an artifact.
bool is_artifact(const Op& op) {
  return !op.operands.empty() && op.operands.front().as_name() == std::string_view("Artifact");
}

// Whether a BDC's properties mark its content as tagged: an inline dictionary, or a named
// property list, holding MCID.
bool bdc_covered(const Document& doc, const Op& op, const Dict& properties) {
  if (op.operands.empty()) return false;
  // Artifacts count as covered though they carry no MCID: they are meant to stay outside the tag
  // tree, so painting in them is not an omission.
  if (is_artifact(op)) return true;
  if (op.operands.size() < 2) return false;
  const Object& second = op.operands[1];
  if (const Dict* inline_dict = second.as_dict()) return inline_dict->contains("MCID");
  // A name as second operand points into the Properties resources. A name that is not listed
  // there, or that leads to something without a dictionary, leaves the content uncovered.
  if (const auto name = second.as_name()) {
    const Object* named = properties.get(*name);
    if (!named) return false;
    const auto resolved = doc.resolve(*named);
    const Dict* d = resolved->dict_view();
    return d && d->contains("MCID");
  }
  return false;
}

// PDF names are plain bytes, so text quoted in a finding passes through here first. A byte that
// starts no well-formed sequence becomes U+FFFD: the bytes 41 FF 42 come out as A, U+FFFD, B.
std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so three;
    // 0xF0 >> 3 is 30, so four. A continuation byte standing alone, such as 0x80, gives 0 and is
    // replaced.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len > 0 && i + len <= bytes.size();
    for (std::size_t k = 1; ok && k < len; ++k)
      ok = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    if (ok) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      // Only one byte is skipped, so a good character behind a broken lead byte survives: C3 41
      // becomes U+FFFD followed by A.
      ++i;
    }
  }
  return out;
}

// Page indexes count from 0 in the code and from 1 in messages.
std::string page_number(std::size_t page) { return std::to_string(page + 1); }

}  // namespace

Dict Walk::sub(const Document& doc, const Dict& resources, std::string_view key) {
  const Object* value = resources.get(key);
  if (!value) return {};
  return doc.dict(*value).value_or(Dict{});
}

// Reads one content stream and calls itself for each form it paints. Every level has its own mark
// stack and its own untagged count, so an unbalanced EMC inside a form cannot close a mark opened
// by its painter. What the painter had open arrives as `covered`.
void Walk::content(std::span<const std::uint8_t> bytes, const Dict& resources, bool covered,
                   std::size_t depth) {
  const Dict fonts = sub(doc, resources, "Font");
  const Dict xobjects = sub(doc, resources, "XObject");
  const Dict properties = sub(doc, resources, "Properties");
  std::vector<bool> marks;
  std::size_t untagged = 0;
  const auto each = [&](const Op& op) {
    // Each entry on the stack already includes the state around it, because pushes store `now ||
    // ...`. Looking at the top is therefore enough: a Span opened by BMC inside a BDC with an MCID
    // pushes true again, and its EMC leaves the outer true on top.
    const bool now = covered || (!marks.empty() && marks.back());
    const Operator name = walk::operator_of(op.operator_);
    if (painting(name)) {
      untagged += now ? 0 : 1;
    } else if (walk::shows_text(name)) {
      // Set for tagged and untagged text alike, since the image-only rule asks only whether text
      // is shown at all.
      scan.shows_text = true;
      untagged += now ? 0 : 1;
    } else if (name == Operator::inline_image) {
      scan.shows_images = true;
      untagged += now ? 0 : 1;
    } else if (name == Operator::begin_marked) {
      // BMC has no properties and so no MCID; unless it opens an artifact, it merely inherits the
      // state around it. It is pushed even when false, so that its EMC has an entry to remove.
      marks.push_back(now || is_artifact(op));
    } else if (name == Operator::begin_marked_props) {
      marks.push_back(now || bdc_covered(doc, op, properties));
    } else if (name == Operator::end_marked) {
      // A stray EMC is ignored; popping an empty vector would be undefined behaviour.
      if (!marks.empty()) marks.pop_back();
    } else if (name == Operator::font) {
      // This return leaves the lambda only, so reading goes on with the next operator.
      if (op.operands.empty()) return;
      const auto font = op.operands.front().as_name();
      const Object* entry = font ? fonts.get(*font) : nullptr;
      // Fonts are keyed by object reference, which lets the encoding rule recognise one font used
      // on several pages. Selecting the font is enough to record it, whether or not text follows.
      if (const auto ref = entry ? entry->as_ref() : std::nullopt) scan.fonts[page].insert(*ref);
    } else if (name == Operator::xobject) {
      if (op.operands.empty()) return;
      const auto xname = op.operands.front().as_name();
      const Object* entry = xname ? xobjects.get(*xname) : nullptr;
      const auto ref = entry ? entry->as_ref() : std::nullopt;
      if (!ref) return;
      const auto object = doc.get(ref->num);
      const auto* stream = object->as_stream();
      if (!stream || stream->dict.empty()) return;
      const auto subtype = stream->dict.name("Subtype");
      if (subtype == std::string_view("Image")) {
        scan.shows_images = true;
        // A whole image counts as one painted item. A form adds nothing for itself, only what its
        // own content paints.
        untagged += now ? 0 : 1;
      } else if (subtype == std::string_view("Form")) {
        // `path` holds just the forms currently open, so a form that paints itself, directly or
        // through others, is stopped, while one painted twice in a row is read twice and counted
        // twice.
        if (depth > kMaxFormDepth || std::ranges::find(path, *ref) != path.end()) return;
        // The totals are tested before a form is read, so the last form admitted may carry them
        // past the limit. They live in the shared scan: once they are used up, later pages enter
        // no forms either.
        if (scan.form_ops >= kMaxFormOps || scan.form_bytes >= kMaxFormBytes) return;
        path.push_back(*ref);
        // A form without usable Resources falls back on those of its painter. Its own dictionary
        // replaces them entirely; the two are not merged.
        Dict own = resources;
        if (const Object* res = stream->dict.get("Resources"))
          if (auto d = doc.dict(*res)) own = std::move(*d);
        const auto data = stream->decoded_within(kMaxCheckedStream);
        // A stream that fails to decode within the limit adds no bytes and is walked as empty
        // content.
        if (data) scan.form_bytes += data->size();
        const std::vector<std::uint8_t> empty;
        // Passing `now` makes everything in a form painted inside marked content count as covered,
        // whatever marks the form itself has.
        content(data ? std::span<const std::uint8_t>(*data) : std::span<const std::uint8_t>(empty),
                own, now, depth + 1);
        // Must match the push above, or the next painting of the same form would be mistaken for a
        // cycle.
        path.pop_back();
      }
    }
  };
  if (depth > 0) {
    // A form's operations count towards the forms' bound before the forms inside it.
    const auto parsed = folium_content::parse(bytes);
    scan.form_ops += parsed.ops.size();
    for (const Op& op : parsed.ops) each(op);
  } else {
    // The page's operations are read once each, none kept.
    folium_content::parse_each(bytes, each);
  }
  // Added rather than assigned, because forms painted by this page have already added their share:
  // a page with 2 loose paths and a form with 3 ends at 5. Zero is not stored, as the content rule
  // takes any entry as a finding.
  if (untagged > 0) scan.untagged[page] += untagged;
}

}  // namespace folium_a11y::content

namespace folium_a11y::content {
namespace {

// Keeps the reference beside the dictionary, because a widget that is its own form field is
// identified by it.
struct Annot {
  ObjRef ref;
  Dict dict;
};

std::vector<Annot> annotations(const Document& doc, const folium_model::PageDict& page) {
  std::vector<Annot> out;
  for (const ObjRef ref : folium_cos::document::listed_refs(doc, page.get("Annots"))) {
    const auto object = doc.get(ref.num);
    const Dict* d = object->dict_view();
    // Popups are dropped here for every rule that reads annotations, so a page holding nothing but
    // popups is treated as having none.
    if (!d || d->name("Subtype") == std::string_view("Popup")) continue;
    out.push_back({ref, *d});
  }
  return out;
}

// A missing Subtype becomes the empty string, which `kept_for` assigns to TaggedAnnotations, where
// it is reported as an unknown annotation.
std::string_view subtype_of(const Dict& d) { return d.name("Subtype").value_or(""); }

Finding page_finding(std::size_t page, std::string_view templ, std::vector<FindingArg> args,
                     std::optional<std::array<double, 4>> rect = std::nullopt) {
  Finding f;
  f.page = page;
  f.rect = rect;
  // The message has to be built before `args` is moved into the finding on the next line.
  f.message = say(templ, args);
  f.args = std::move(args);
  f.template_ = templ;
  return f;
}

bool is_multimedia(std::string_view s) {
  return s == "Screen" || s == "3D" || s == "RichMedia" || s == "Movie" || s == "Sound";
}

// Splits the subtypes so that no annotation is reported under two rules: Widget goes to form
// fields, the five media types to multimedia, the rest to annotations. PrinterMark belongs to
// none.
bool kept_for(Rule rule, std::string_view s) {
  switch (rule) {
    case Rule::TaggedMultimedia: return is_multimedia(s);
    case Rule::TaggedFormFields: return s == "Widget";
    case Rule::TaggedAnnotations: return s != "Widget" && s != "PrinterMark" && !is_multimedia(s);
    default: return false;
  }
}

std::vector<Finding> untagged_annotations(const Document& doc, Rule rule,
                                          const folium_model::PageList& pages,
                                          const std::vector<std::size_t>& checked, bool tagged) {
  std::vector<Finding> out;
  for (std::size_t page : checked) {
    if (page >= pages.size()) continue;
    for (const Annot& a : annotations(doc, pages[page].dict)) {
      const auto s = subtype_of(a.dict);
      if (!kept_for(rule, s)) continue;
      // StructParent ties an annotation to the tag tree, so it counts only when there is a tree.
      // In an untagged document every annotation the rule keeps is reported.
      if (tagged && a.dict.contains("StructParent")) continue;
      const auto rect = annotation_rect(doc, a.dict);
      if (s == "Widget") {
        out.push_back(page_finding(page, text::kUntaggedField, {{"{p}", page_number(page)}}, rect));
      } else if (const auto named = a.dict.name("Subtype")) {
        out.push_back(page_finding(page, text::kUntaggedAnnotation,
                                   {{"{p}", page_number(page)}, {"{}", utf8_lossy(*named)}}, rect));
      } else {
        out.push_back(page_finding(page, text::kUntaggedUnknownAnnotation,
                                   {{"{p}", page_number(page)}}, rect));
      }
    }
  }
  return out;
}

// Judges from the font's dictionaries whether its codes can be turned into Unicode, without
// reading the font program or the ToUnicode map. The order matters: ToUnicode settles it for any
// font, Type3 and Type0 have tests of their own, and the rest is for simple fonts.
bool maps_to_unicode(const Document& doc, const Dict& font) {
  if (font.contains("ToUnicode")) return true;
  const auto subtype = font.name("Subtype");
  if (subtype == std::string_view("Type3")) return font.contains("Encoding");
  if (subtype == std::string_view("Type0")) {
    // Identity-H and Identity-V pass codes through as glyph identifiers and say nothing about
    // characters, so without ToUnicode they fail at once.
    if (const Object* enc = font.get("Encoding"))
      if (const auto name = enc->as_name(); name && name->starts_with("Identity")) return false;
    const Object* kids = font.get("DescendantFonts");
    if (!kids) return false;
    const auto array = doc.resolve(*kids);
    const auto* items = array->as_array();
    if (!items || items->empty()) return false;
    const auto cid = doc.resolve(items->front());
    const Dict* cid_dict = cid->dict_view();
    const Object* info = cid_dict ? cid_dict->get("CIDSystemInfo") : nullptr;
    if (!info) return false;
    const auto info_object = doc.resolve(*info);
    const Dict* info_dict = info_object->dict_view();
    const Object* ordering = info_dict ? info_dict->get("Ordering") : nullptr;
    const auto* text = ordering ? ordering->as_string() : nullptr;
    if (!text) return false;
    const std::string_view o(text->bytes);
    // These character collections have published mappings from identifiers to Unicode. A Type0
    // font with a non-Identity encoding and the ordering Japan1 passes; one whose ordering is
    // Identity does not.
    return o == "KR" || o == "GB1" || o == "CNS1" || o == "Japan1" || o == "Korea1";
  }
  if (font.empty()) return true;
  if (const Object* enc = font.get("Encoding")) {
    const auto resolved = doc.resolve(*enc);
    if (resolved->as_name() || resolved->as_dict()) return true;
  }
  const Object* descriptor = font.get("FontDescriptor");
  // Without a descriptor nothing marks the font as symbolic, so it passes; the standard fonts may
  // be written this way.
  if (!descriptor) return true;
  const auto fd = doc.resolve(*descriptor);
  const Dict* fd_dict = fd->dict_view();
  if (!fd_dict) return true;
  const Object* flags = fd_dict->get("Flags");
  // The value 4 is the Symbolic flag. Flags of 32 give 32 & 4 = 0 and pass; flags of 4 go on to
  // the name test below. The kind is checked first because `as_int` is dereferenced.
  if (!flags || flags->kind() != Object::Kind::Integer || (*flags->as_int() & 4) == 0) return true;
  const auto base = font.name("BaseFont");
  return base == std::string_view("ZapfDingbats") || base == std::string_view("Symbol");
}

std::vector<Finding> encodings(const Document& doc, const Scan& scan) {
  std::vector<Finding> out;
  std::unordered_set<ObjRef> seen;
  for (const auto& [page, fonts] : scan.fonts) {
    for (const ObjRef& ref : fonts) {
      // Each font is judged once for the whole check. The map runs in ascending page order, so the
      // finding lands on the first checked page that selects the font.
      if (!seen.insert(ref).second) continue;
      const auto object = doc.get(ref.num);
      const Dict* font = object->dict_view();
      if (!font || maps_to_unicode(doc, *font)) continue;
      if (const auto base = font->name("BaseFont"))
        out.push_back(page_finding(page, text::kNoUnicode,
                                   {{"{}", utf8_lossy(*base)}, {"{p}", page_number(page)}}));
      else
        out.push_back(page_finding(page, text::kNoUnicodeUnnamed, {{"{p}", page_number(page)}}));
    }
  }
  return out;
}

// Climbs from the field to its ancestors and then joins the names in reverse, so zip below address
// below form gives form.address.zip. A level without a T adds neither a name nor a dot.
std::string full_name(const Document& doc, ObjRef field) {
  std::vector<std::string> names;
  std::optional<ObjRef> at = field;
  // The bound also ends the climb when Parent entries form a loop.
  for (std::size_t i = 0; at && i < kMaxParents; ++i) {
    const auto object = doc.get(at->num);
    const Dict* d = object->dict_view();
    if (!d) break;
    if (auto t = text_of(doc, *d, "T")) names.push_back(std::move(*t));
    at = d->reference("Parent");
  }
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty()) out += '.';
    out += *it;
  }
  return out;
}

std::vector<Finding> descriptions(const Document& doc, const folium_model::PageList& pages,
                                  const std::vector<std::size_t>& checked) {
  std::vector<Finding> out;
  std::unordered_set<ObjRef> seen;
  for (std::size_t page : checked) {
    if (page >= pages.size()) continue;
    for (const Annot& a : annotations(doc, pages[page].dict)) {
      if (a.dict.name("Subtype") != std::string_view("Widget")) continue;
      std::optional<ObjRef> field;
      // A widget with its own T is the field itself; otherwise the field is its Parent, as with
      // the buttons of a radio group.
      if (a.dict.contains("T"))
        field = a.ref;
      else
        field = a.dict.reference("Parent");
      // Widgets sharing a field give one finding, placed at the first of them in page order. A
      // widget with neither T nor Parent has no field to describe and is passed over.
      if (!field || !seen.insert(*field).second) continue;
      const auto object = doc.get(field->num);
      const Dict* d = object->dict_view();
      if (text_of(doc, d ? *d : Dict{}, "TU")) continue;
      out.push_back(page_finding(page, text::kNoTooltip,
                                 {{"{}", full_name(doc, *field)}, {"{p}", page_number(page)}},
                                 annotation_rect(doc, a.dict)));
    }
  }
  return out;
}

}  // namespace

std::vector<Finding> page_rule(const Document& doc, Rule rule,
                               const folium_model::PageList& pages,
                               const std::vector<std::size_t>& checked, const Scan& scan,
                               bool tagged) {
  switch (rule) {
    case Rule::TaggedContent: {
      // With no tag tree all painting is untagged, so one finding for the document stands in for a
      // count on every page.
      if (!tagged && !scan.untagged.empty())
        return doc_finding(text::kUntaggedDocument);
      std::vector<Finding> out;
      for (const auto& [page, n] : scan.untagged)
        out.push_back(page_finding(page,
                                   n == 1 ? text::kUntaggedItem : text::kUntaggedItems,
                                   {{"{p}", page_number(page)}, {"{n}", std::to_string(n)}}));
      return out;
    }
    case Rule::TaggedAnnotations:
    case Rule::TaggedMultimedia:
    case Rule::TaggedFormFields: return untagged_annotations(doc, rule, pages, checked, tagged);
    case Rule::TabOrder: {
      std::vector<Finding> out;
      for (std::size_t page : checked) {
        if (page >= pages.size()) continue;
        const auto& dict = pages[page].dict;
        if (annotations(doc, dict).empty()) continue;
        // The value S asks for tabbing in structure order; a missing Tabs entry is reported like
        // any other value.
        if (dict.name("Tabs") == std::string_view("S")) continue;
        out.push_back(page_finding(page, text::kNotStructureTabs, {{"{p}", page_number(page)}}));
      }
      return out;
    }
    case Rule::CharacterEncoding: return encodings(doc, scan);
    case Rule::FieldDescriptions: return descriptions(doc, pages, checked);
    default: return {};
  }
}

// The corners may come in any order: 300 500 100 400 becomes 100, 400, 300, 500. Callers put the
// result in a finding as its highlight, and without one the finding is still made.
std::optional<std::array<double, 4>> annotation_rect(const Document& doc, const Dict& annot) {
  const Object* rect = annot.get("Rect");
  if (!rect) return std::nullopt;
  const auto numbers = folium_cos::document::finite_numbers<4>(doc, *rect);
  if (!numbers) return std::nullopt;
  const auto& v = *numbers;
  if (v[0] == v[2] || v[1] == v[3]) return std::nullopt;
  return std::array<double, 4>{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                               std::max(v[1], v[3])};
}

std::optional<std::string> text_of(const Document& doc, const Dict& entries,
                                   std::string_view key) {
  const auto found = tags::text(doc, entries, key);
  if (!found) return std::nullopt;
  const std::string& text = *found;
  // Blank means a space or the ASCII controls from tab to carriage return.
  const auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t a = 0, b = text.size();
  while (a < b && blank(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && blank(static_cast<unsigned char>(text[b - 1]))) --b;
  // A value of blanks alone counts as missing, so a Title or TU of two spaces is reported as if it
  // were not there.
  if (a == b) return std::nullopt;
  return text.substr(a, b - a);
}

std::vector<Finding> doc_finding(std::string_view text) {
  Finding f;
  f.message = std::string(text);
  f.template_ = text;
  return {f};
}

std::vector<std::uint8_t> page_bytes(const Document& doc, const Dict& page) {
  std::vector<std::uint8_t> out;
  const Object* contents = page.get("Contents");
  if (!contents) return out;
  const auto top = doc.resolve(*contents);
  // The size limit holds for each stream, not for their sum. An entry that is not a stream adds
  // nothing, while one that fails to decode still adds its line feed.
  const auto add = [&](const Object& value, bool line_end) {
    const auto object = doc.resolve(value);
    const auto* stream = object->as_stream();
    if (!stream) return;
    if (auto data = stream->decoded_within(kMaxCheckedStream))
      out.insert(out.end(), data->begin(), data->end());
    // Keeps the last token of one stream apart from the first of the next: streams ending in q and
    // starting with Q give two operators, not the single word qQ.
    if (line_end) out.push_back('\n');
  };
  if (const auto* items = top->as_array())
    for (const Object& item : *items) add(item, true);
  else if (top->as_stream())
    add(*top, false);
  return out;
}

}  // namespace folium_a11y::content
