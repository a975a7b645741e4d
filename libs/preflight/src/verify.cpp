// Verification against PDF/A-2b or 3b: metadata, encryption, colour, the catalog, the
// pages and every object, in that order, without repeats.

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "folium/cos/listed.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/model/pages.hpp"
#include "folium/preflight/issues.hpp"
#include "folium/preflight/preflight.hpp"
#include "folium/preflight/xmp.hpp"
#include "readers.hpp"

namespace folium_preflight {

namespace {

// Used twice: check_annotation reports these subtypes, and check_objects then skips the object's
// remaining checks.
constexpr std::array<std::string_view, 5> kForbiddenAnnots{"3D", "Sound", "Movie", "Screen",
                                                           "RichMedia"};

std::string filled(std::string_view text, const std::optional<std::string>& arg) {
  std::string out(text);
  if (!arg) return out;
  // Replaces only the first placeholder: "a {} b" with "X" gives "a X b". Without an argument the
  // text is returned unchanged.
  if (const auto at = out.find("{}"); at != std::string::npos) out.replace(at, 2, *arg);
  return out;
}

Issue issue(IssueKind which, std::optional<std::string> arg = std::nullopt,
            std::optional<std::size_t> page = std::nullopt, std::optional<bool> fixable = {}) {
  // The enumerator is used as an index, so IssueKind and kIssueTemplates must keep the same order.
  const IssueTemplate& kind = kIssueTemplates[static_cast<std::size_t>(which)];
  Issue out;
  out.clause = kind.clause;
  out.template_text = kind.text;
  // The message has to be filled before `arg` is moved from on the next line. The bare template is
  // stored beside it so that Issue::said can fill a translated text later.
  out.message = filled(kind.text, arg);
  out.arg = std::move(arg);
  out.page = page;
  // A caller's explicit value, even false, wins over the template's default.
  out.fixable = fixable.value_or(kind.fixable);
  return out;
}

// PDF names are plain bytes and need not be UTF-8, while messages are text.
std::string name_text(std::string_view bytes) { return folium_cos::utf8::lossy_utf8(bytes); }

// Whether an XMP value reads as the document information's: dates with "Z" and "+00:00"
// counting as one zone.
bool same_value(const xmp::InfoPair& pair, const std::optional<std::string>& found,
                const std::string& wanted) {
  if (!found) return false;
  if (*found == wanted) return true;
  if (pair.form != xmp::Form::Date) return false;
  // Rewrites a zero offset at the end, so "10:00:00+00:00" and "10:00:00Z" compare equal. Other
  // offsets stay as written and must match as text.
  auto utc = [](std::string text) {
    if (text.ends_with("+00:00") || text.ends_with("-00:00")) text.replace(text.size() - 6, 6, "Z");
    return text;
  };
  return utc(*found) == utc(wanted);
}

// Steps 1 and 2: the metadata, its identification and title, and encryption.
void check_metadata(const Document& doc, Level level, std::vector<Issue>& out) {
  const auto xml = metadata(doc);
  if (!xml) {
    out.push_back(issue(IssueKind::NoMetadata));
  } else {
    const auto part = xmp::value(*xml, "pdfaid:part");
    // Upper-cased before the comparison, so "b" is accepted like "B".
    auto conformance = xmp::value(*xml, "pdfaid:conformance");
    if (conformance) std::ranges::transform(*conformance, conformance->begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      });
    const std::string digit = std::to_string(level_part(level));
    // A missing part or conformance is an empty optional, which compares unequal to any value and
    // is therefore reported in the same way as a wrong one.
    if (part != digit || conformance != std::optional<std::string>("B"))
      out.push_back(issue(IssueKind::NotIdentified, std::string(level_name(level))));
    for (const xmp::InfoPair& pair : xmp::kInfoPairs) {
      // The comparison runs from the document information to the XMP: a key missing from the
      // information asks nothing of the metadata.
      const auto entry = xmp::info(doc, pair.key);
      if (!entry) continue;
      const auto wanted = xmp::expected_value(pair, *entry);
      // When expected_value gives nothing for an existing entry, there is no value to match and
      // the entry is reported as differing.
      if (wanted && same_value(pair, xmp::value(*xml, pair.property), *wanted)) continue;
      if (pair.key == "Title")
        out.push_back(issue(IssueKind::TitleDiffers));
      else
        out.push_back(issue(IssueKind::InfoDiffers, std::string(pair.key)));
    }
    for (std::string& uri : xmp::undescribed_schemas(*xml))
      out.push_back(issue(IssueKind::UndescribedSchema, std::move(uri)));
  }
  if (doc.trailer.contains("Encrypt")) out.push_back(issue(IssueKind::Encrypted));
  if (!binary_header_comment(doc)) out.push_back(issue(IssueKind::NoBinaryComment));
}

// Step 3: device colour against the output intent.
void check_colour(const Document& doc, const std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>>& list,
                  std::vector<Issue>& out) {
  const ColourUse use = uses_device_colour(doc, list);
  const IntentProfile profile = pdfa_intent_profile(doc);
  if (!profile.present) {
    // Without an intent, the fourth argument overrides the template: the missing intent counts as
    // fixable only if no CMYK is used. RGB alone gives one fixable issue; RGB with CMYK gives this
    // one as not fixable, and CmykNeedsIntent besides.
    if (use.gray || use.rgb || use.cmyk) out.push_back(issue(IssueKind::NoIntent, {}, {}, !use.cmyk));
    if (use.cmyk) out.push_back(issue(IssueKind::CmykNeedsIntent));
    return;
  }
  // An unknown component count compares unequal to 4 and to 3, so a profile whose colour space
  // cannot be told is reported for both kinds of colour. A default space found anywhere in the
  // document lifts the matching demand, and gray is accepted with any profile.
  if (use.cmyk && !use.default_cmyk && profile.components != std::optional<std::uint32_t>(4))
    out.push_back(issue(IssueKind::NotCmykProfile));
  if (use.rgb && !use.default_rgb && profile.components != std::optional<std::uint32_t>(3))
    out.push_back(issue(IssueKind::NotRgbProfile));
}

// Steps 4 and 5: the catalog's and the pages' actions, JavaScript and NeedAppearances.
void check_catalog_and_pages(const Document& doc, const std::vector<folium_model::Page>& pages,
                             std::vector<Issue>& out) {
  const Dict root = catalog(doc);
  if (root.contains("AA")) out.push_back(issue(IssueKind::DocumentActions));
  if (const Resolved names = resolved_view(doc, root.get("Names"));
      names.dict && names.dict->contains("JavaScript"))
    out.push_back(issue(IssueKind::DocumentJavaScript));
  if (const Resolved form = resolved_view(doc, root.get("AcroForm")); form.dict) {
    const Object* need = form.dict->get("NeedAppearances");
    // Only a literal true is reported; false or a missing entry is fine.
    if (need && need->as_bool() == std::optional<bool>(true)) out.push_back(issue(IssueKind::NeedAppearances));
  }
  // The message counts pages from 1 and the issue's page field from 0: the first page gives "1"
  // and 0.
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i].dict.contains("AA")) out.push_back(issue(IssueKind::PageActions, std::to_string(i + 1), i));
}

// The page of each annotation reference: the first page whose Annots lists it.
class AnnotPages {
 public:
  // Keeps references to both arguments, so the document and the page vector must outlive this
  // object.
  AnnotPages(const Document& doc, const std::vector<folium_model::Page>& pages)
      : doc_(doc), pages_(pages) {}
  // The index is built on the first call, so a document without annotations never pays for it.
  // Nothing is returned for an annotation that no page lists.
  std::optional<std::size_t> of(ObjRef ref) {
    if (!built_) build();
    const auto found = first_.find(ref);
    return found == first_.end() ? std::nullopt : std::optional(found->second);
  }

 private:
  void build() {
    built_ = true;
    for (std::size_t i = 0; i < pages_.size(); ++i)
      for (const ObjRef ref : folium_cos::document::listed_refs(doc_, pages_[i].dict.get("Annots")))
        first_.try_emplace(ref, i);
  }
  const Document& doc_;
  const std::vector<folium_model::Page>& pages_;
  bool built_ = false;
  std::unordered_map<ObjRef, std::size_t> first_;
};

// Answers true only for a rectangle that is certainly empty. A missing or malformed one gives
// false, so check_annotation still asks for an appearance.
bool zero_size(const Document& doc, const Object* rect) {
  if (!rect) return false;
  const auto held = doc.resolve(*rect);
  const auto* array = held->as_array();
  if (!array) return false;
  // Elements that are not numbers are left out, so the count below also rejects an array of four
  // with a bad element.
  std::vector<double> numbers;
  for (const Object& element : *array) {
    const auto value = doc.resolve(element);
    if (auto n = value->as_f64()) numbers.push_back(*n);
  }
  if (numbers.size() != 4) return false;
  // Both width and height must vanish: [100 200 100 200] is empty, [0 0 100 0] is not. The
  // absolute values allow for corners given in reverse order.
  return std::abs(numbers[2] - numbers[0]) < 1e-6 && std::abs(numbers[3] - numbers[1]) < 1e-6;
}

// Step 6b: one annotation.
void check_annotation(const Document& doc, ObjRef ref, const Dict& dict,
                      std::optional<std::string_view> subtype, AnnotPages& pages,
                      std::vector<Issue>& out) {
  const std::string arg = subtype ? name_text(*subtype) : std::string();
  const auto page = pages.of(ref);
  // A forbidden subtype is the only issue reported for the annotation; its flags and appearance no
  // longer matter.
  if (subtype && std::ranges::find(kForbiddenAnnots, *subtype) != kForbiddenAnnots.end()) {
    out.push_back(issue(IssueKind::AnnotForbidden, arg, page));
    return;
  }
  const bool popup = subtype == std::optional<std::string_view>("Popup");
  if (!popup) {
    const Object* f = dict.get("F");
    const auto flags = f ? f->as_int() : std::nullopt;
    // Bit 0x4 must be set and bits 0x1, 0x2, 0x20 and 0x100 clear; the others are free. Flags of 4
    // pass, and so do 68 (0x44, masked to 4), but 6 fails. A missing /F is reported as well.
    if (!flags || (*flags & 0x127) != 4) out.push_back(issue(IssueKind::AnnotFlags, arg, page));
  }
  const Resolved ap = resolved_view(doc, dict.get("AP"));
  const bool appearance = ap.dict && ap.dict->contains("N");
  // Popups and links need no appearance, and neither do annotations of zero size. Popups are also
  // excused from the flags above, links are not.
  const bool exempt = popup || subtype == std::optional<std::string_view>("Link");
  if (!appearance && !exempt && !zero_size(doc, dict.get("Rect")))
    out.push_back(issue(IssueKind::AnnotAppearance, arg, page));
  // Only /N may be present, so a rollover or down appearance is reported even beside a proper /N.
  if (ap.dict && std::ranges::any_of(*ap.dict, [](const auto& entry) { return entry.first != "N"; }))
    out.push_back(issue(IssueKind::AppearanceKeys, arg, page));
  if (dict.contains("AA")) out.push_back(issue(IssueKind::AnnotActions, arg, page));
}

// Step 6d: a font and whether its program is embedded.
void check_font(const Document& doc, const Dict& dict, std::optional<std::string_view> subtype,
                std::vector<Issue>& out) {
  // Type 3 glyphs are content streams inside the font itself, so there is no font program to
  // embed.
  if (subtype == std::optional<std::string_view>("Type3")) return;
  Resolved descriptor;
  // A Type 0 font has no descriptor of its own; it belongs to the descendant font, taken here from
  // the first array element.
  if (subtype == std::optional<std::string_view>("Type0")) {
    const auto held = dict.get("DescendantFonts") ? doc.resolve(*dict.get("DescendantFonts")) : nullptr;
    const auto* array = held ? held->as_array() : nullptr;
    if (array && !array->empty()) {
      const Resolved descendant = resolved_view(doc, &array->front());
      if (descendant.dict && descendant.held->as_dict())
        descriptor = resolved_view(doc, descendant.dict->get("FontDescriptor"));
    }
  } else {
    descriptor = resolved_view(doc, dict.get("FontDescriptor"));
  }
  // If any step above found nothing, `d` is null and the font is reported as not embedded.
  const Dict* d = descriptor.held ? descriptor.held->as_dict() : nullptr;
  if (d && (d->contains("FontFile") || d->contains("FontFile2") || d->contains("FontFile3"))) return;
  if (const auto base = name_of(dict, "BaseFont"))
    out.push_back(issue(IssueKind::FontNamed, name_text(*base)));
  else
    out.push_back(issue(IssueKind::Font));
}

// Step 6e: a stream's own entries.
void check_stream(const Document& doc, const Dict& dict, std::optional<std::string_view> subtype,
                  std::vector<Issue>& out) {
  if (const Object* filter = dict.get("Filter")) {
    const auto held = doc.resolve(*filter);
    // /Filter is a single name or an array of names. The flag collects both forms, so a stream
    // gives one issue however often the filter occurs in it.
    bool lzw = held->as_name() == std::optional<std::string_view>("LZWDecode");
    if (const auto* array = held->as_array())
      for (const Object& element : *array)
        lzw = lzw || element.as_name() == std::optional<std::string_view>("LZWDecode");
    if (lzw) out.push_back(issue(IssueKind::Lzw));
  }
  // In a stream's dictionary, /F and /FFilter say that the data lies in an external file.
  if (dict.contains("F") || dict.contains("FFilter")) out.push_back(issue(IssueKind::External));
  if (subtype == std::optional<std::string_view>("PS")) out.push_back(issue(IssueKind::PostScript));
  if (subtype == std::optional<std::string_view>("Image")) {
    const Object* interpolate = dict.get("Interpolate");
    if (interpolate && interpolate->as_bool() == std::optional<bool>(true))
      out.push_back(issue(IssueKind::Interpolated));
    if (dict.contains("Alternates") || dict.contains("OPI")) out.push_back(issue(IssueKind::Alternates));
  }
}

// The fonts used for rendering: those the resources of pages, forms, patterns, Type 3 fonts
// and annotation appearances name. A font only the form's default resources name, or that
// nothing names, draws nothing. Fonts written inside a resource dictionary are no objects of
// their own and are kept aside.
struct FontUse {
  // Object numbers of the fonts that resources refer to; check_objects looks its fonts up here.
  std::unordered_set<std::uint32_t> drawn;
  std::vector<Dict> direct;
};

FontUse font_use(const Document& doc,
                 const std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>>& list) {
  FontUse out;
  // Takes the /Resources value of one holder. A missing or malformed one adds nothing.
  auto note = [&](const Object* resources) {
    const Resolved res = resolved_view(doc, resources);
    if (!res.dict) return;
    const Resolved fonts = resolved_view(doc, res.dict->get("Font"));
    if (!fonts.dict) return;
    for (const auto& [name, value] : *fonts.dict) {
      // A reference is recorded by number and checked later, when check_objects reaches that
      // object. A dictionary written in place is copied, once for equal ones, because the object
      // list never yields it.
      if (const auto ref = value.as_ref())
        out.drawn.insert(ref->num);
      else if (const Dict* font = value.as_dict(); font && std::ranges::find(out.direct, *font) == out.direct.end())
        out.direct.push_back(*font);
    }
  };
  for (const auto& [ref, object] : list)
    if (const Dict* dict = object->dict_view())
      note(dict->get("Resources"));
  // Many pages have already been seen as objects in the loop above. Noting them again changes
  // nothing, since both containers drop repeats.
  for (const folium_model::Page& page : folium_model::pages(doc)) note(page.dict.get("Resources"));
  return out;
}

// Without /EF, a file specification merely names a file and embeds nothing.
bool is_attachment(const Dict& dict) {
  return name_of(dict, "Type") == std::optional<std::string_view>("Filespec") && dict.contains("EF");
}

// Step 6f: a PDF/A-3 attachment: its file names, its relationship, its stream's MIME type
// and date, and the catalog's list of associated files.
void check_attachment(const Document& doc, const Dict& root, ObjRef ref, const Dict& dict,
                      std::vector<Issue>& out) {
  if (!dict.contains("AFRelationship")) out.push_back(issue(IssueKind::NoRelationship));
  if (!dict.contains("F") || !dict.contains("UF")) out.push_back(issue(IssueKind::FileNames));
  const Resolved ef = resolved_view(doc, dict.get("EF"));
  // /F is preferred and /UF only stands in for it when it is missing.
  const Object* file = ef.dict ? ef.dict->get("F") : nullptr;
  if (!file && ef.dict) file = ef.dict->get("UF");
  const Resolved stream = resolved_view(doc, file);
  // Without an embedded stream, neither its MIME type nor its date can be checked, and both are
  // passed over.
  if (stream.dict) {
    if (!stream.dict->contains("Subtype"))
      out.push_back(issue(IssueKind::NoMimeType, {}, {}, mime_type(attachment_name(doc, ref, dict)).has_value()));
    const Resolved params = resolved_view(doc, stream.dict->get("Params"));
    if (!params.dict || !params.dict->contains("ModDate")) out.push_back(issue(IssueKind::NoFileDate));
  }
  // The file must be listed in the catalog's own /AF and is looked up by reference, not by name.
  const auto associated = folium_cos::document::listed_refs(doc, root.get("AF"));
  if (std::ranges::find(associated, ref) == associated.end()) out.push_back(issue(IssueKind::NotAssociated));
}

// Step 6: every object.
void check_objects(const Document& doc, Level level,
                   const std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>>& list,
                   AnnotPages& pages, std::vector<Issue>& out) {
  const auto listed = listed_annotations(doc);
  const FontUse fonts = font_use(doc, list);
  // These fonts are not in `list`, so the loop below would never meet them.
  for (const Dict& font : fonts.direct) check_font(doc, font, name_of(font, "Subtype"), out);
  const Dict root = catalog(doc);
  for (const auto& [ref, object] : list) {
    const Dict* dict = object->dict_view();
    if (!dict) continue;
    const auto type = name_of(*dict, "Type");
    const auto subtype = name_of(*dict, "Subtype");
    if (const auto s = name_of(*dict, "S"); s && forbidden_action(*s)) {
      // An /S alone does not make an action: structure elements have one too, naming their role.
      // An object without /Type is therefore passed over when it has both /P and /K, as such an
      // element does; with a /Type, only Action counts.
      const bool action = type ? *type == "Action" : !(dict->contains("P") && dict->contains("K"));
      if (action) out.push_back(issue(IssueKind::Action, name_text(*s)));
    }
    // Actions written inside their holder (a link's /A, an outline item's /A) are no objects
    // of their own.
    for (const std::string_view key : {"A", "OpenAction"})
      if (const Object* a = dict->get(key); a && a->as_dict())
        if (const auto s = name_of(*a->as_dict(), "S"); s && forbidden_action(*s))
          out.push_back(issue(IssueKind::Action, name_text(*s)));
    // The second condition catches annotations that no page lists and that carry no /Type,
    // recognised by having /Subtype, /Rect and /P together.
    const bool annot = is_annotation(listed, ref, *dict) ||
                       (subtype && dict->contains("Rect") && dict->contains("P"));
    if (annot) check_annotation(doc, ref, *dict, subtype, pages, out);
    if (annot && subtype && std::ranges::find(kForbiddenAnnots, *subtype) != kForbiddenAnnots.end())
      continue;
    // For a field merged with an annotation of /Type /Annot, check_annotation has already reported
    // the /AA.
    if (dict->contains("FT") && dict->contains("AA") && type != std::optional<std::string_view>("Annot"))
      out.push_back(issue(IssueKind::FieldActions));
    const bool font = type == std::optional<std::string_view>("Font") || (dict->contains("BaseFont") && subtype);
    // A font that no resources refer to draws nothing, so it need not be embedded.
    if (font && fonts.drawn.contains(ref.num)) check_font(doc, *dict, subtype, out);
    if (object->as_stream()) check_stream(doc, *dict, subtype, out);
    if (is_attachment(*dict)) {
      // At level 2b the attachment itself is the issue, so its details are examined only for 3b.
      if (level == Level::A2b)
        out.push_back(issue(IssueKind::EmbeddedNotPdfa));
      else
        check_attachment(doc, root, ref, *dict, out);
    }
  }
}

// Keeps the first of equal issues and the order of the rest. The same unembedded font name found
// in two objects appears once, whereas the same annotation issue on two pages stays twice.
// `fixable` is not compared, so the first one's value stands.
std::vector<Issue> without_repeats(std::vector<Issue> all) {
  std::vector<Issue> kept;
  for (Issue& one : all) {
    const bool seen = std::ranges::any_of(kept, [&](const Issue& earlier) {
      return earlier.clause == one.clause && earlier.message == one.message && earlier.page == one.page;
    });
    if (!seen) kept.push_back(std::move(one));
  }
  return kept;
}

}  // namespace

std::string_view level_name(Level level) { return level == Level::A3b ? "PDF/A-3b" : "PDF/A-2b"; }

unsigned level_part(Level level) { return level == Level::A3b ? 3 : 2; }

std::string Issue::said(folium_feature::Translate translate) const {
  // Translates the template before filling it, so one translated text serves every argument.
  return filled(translate(template_text), arg);
}

std::vector<Issue> verify(const Document& doc, Level level) {
  std::vector<Issue> out;
  check_metadata(doc, level, out);
  // Fetched once and shared by the colour and object checks, which both walk every object.
  const auto list = objects(doc);
  check_colour(doc, list, out);
  const std::vector<folium_model::Page> pages = folium_model::pages(doc);
  check_catalog_and_pages(doc, pages, out);
  // Refers to `pages` above, which must not change or go away before check_objects is done.
  AnnotPages annot_pages(doc, pages);
  check_objects(doc, level, list, annot_pages, out);
  return without_repeats(std::move(out));
}

}  // namespace folium_preflight
