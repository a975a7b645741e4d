// Verification against PDF/A-2b or 3b: metadata, encryption, colour, the catalog, the
// pages and every object, in that order, without repeats.

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "folium/cos/listed.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/model/pages.hpp"
#include "folium/preflight/issues.hpp"
#include "folium/preflight/preflight.hpp"
#include "folium/preflight/xmp.hpp"
#include "readers.hpp"

namespace folium_preflight {

namespace {

constexpr std::array<std::string_view, 5> kForbiddenAnnots{"3D", "Sound", "Movie", "Screen",
                                                           "RichMedia"};

std::string filled(std::string_view text, const std::optional<std::string>& arg) {
  std::string out(text);
  if (!arg) return out;
  if (const auto at = out.find("{}"); at != std::string::npos) out.replace(at, 2, *arg);
  return out;
}

Issue issue(IssueKind which, std::optional<std::string> arg = std::nullopt,
            std::optional<std::size_t> page = std::nullopt, std::optional<bool> fixable = {}) {
  const IssueTemplate& kind = kIssueTemplates[static_cast<std::size_t>(which)];
  Issue out;
  out.clause = kind.clause;
  out.template_text = kind.text;
  out.message = filled(kind.text, arg);
  out.arg = std::move(arg);
  out.page = page;
  out.fixable = fixable.value_or(kind.fixable);
  return out;
}

std::string name_text(std::string_view bytes) { return folium_cos::utf8::lossy_utf8(bytes); }

// Steps 1 and 2: the metadata, its identification and title, and encryption.
void check_metadata(const Document& doc, Level level, std::vector<Issue>& out) {
  const auto xml = metadata(doc);
  if (!xml) {
    out.push_back(issue(IssueKind::NoMetadata));
  } else {
    const auto part = xmp::value(*xml, "pdfaid:part");
    auto conformance = xmp::value(*xml, "pdfaid:conformance");
    if (conformance) std::ranges::transform(*conformance, conformance->begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      });
    const std::string digit = std::to_string(level_part(level));
    if (part != digit || conformance != std::optional<std::string>("B"))
      out.push_back(issue(IssueKind::NotIdentified, std::string(level_name(level))));
    const Resolved info = resolved_view(doc, doc.trailer.get("Info"));
    if (info.dict) {
      const Object* title = info.dict->get("Title");
      const auto held = title ? doc.resolve(*title) : nullptr;
      const auto* string = held ? held->as_string() : nullptr;
      if (string) {
        const auto dc = xmp::value(*xml, "dc:title");
        if (dc && *dc != string->to_text()) out.push_back(issue(IssueKind::TitleDiffers));
      }
    }
  }
  if (doc.trailer.contains("Encrypt")) out.push_back(issue(IssueKind::Encrypted));
}

// Step 3: device colour against the output intent.
void check_colour(const Document& doc, const std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>>& list,
                  std::vector<Issue>& out) {
  const ColourUse use = uses_device_colour(doc, list);
  const IntentProfile profile = pdfa_intent_profile(doc);
  if (!profile.present) {
    if (use.gray || use.rgb || use.cmyk) out.push_back(issue(IssueKind::NoIntent, {}, {}, !use.cmyk));
    if (use.cmyk) out.push_back(issue(IssueKind::CmykNeedsIntent));
    return;
  }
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
    if (need && need->as_bool() == std::optional<bool>(true)) out.push_back(issue(IssueKind::NeedAppearances));
  }
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i].dict.contains("AA")) out.push_back(issue(IssueKind::PageActions, std::to_string(i + 1), i));
}

// The page of each annotation reference: the first page whose Annots lists it.
class AnnotPages {
 public:
  AnnotPages(const Document& doc, const std::vector<folium_model::Page>& pages)
      : doc_(doc), pages_(pages) {}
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

bool zero_size(const Document& doc, const Object* rect) {
  if (!rect) return false;
  const auto held = doc.resolve(*rect);
  const auto* array = held->as_array();
  if (!array) return false;
  std::vector<double> numbers;
  for (const Object& element : *array) {
    const auto value = doc.resolve(element);
    if (auto n = value->as_f64()) numbers.push_back(*n);
  }
  if (numbers.size() != 4) return false;
  return std::abs(numbers[2] - numbers[0]) < 1e-6 && std::abs(numbers[3] - numbers[1]) < 1e-6;
}

// Step 6b: one annotation.
void check_annotation(const Document& doc, ObjRef ref, const Dict& dict,
                      std::optional<std::string_view> subtype, AnnotPages& pages,
                      std::vector<Issue>& out) {
  const std::string arg = subtype ? name_text(*subtype) : std::string();
  const auto page = pages.of(ref);
  if (subtype && std::ranges::find(kForbiddenAnnots, *subtype) != kForbiddenAnnots.end()) {
    out.push_back(issue(IssueKind::AnnotForbidden, arg, page));
    return;
  }
  const bool popup = subtype == std::optional<std::string_view>("Popup");
  if (!popup) {
    const Object* f = dict.get("F");
    const auto flags = f ? f->as_int() : std::nullopt;
    if (!flags || (*flags & 0x27) != 4) out.push_back(issue(IssueKind::AnnotFlags, arg, page));
  }
  const Resolved ap = resolved_view(doc, dict.get("AP"));
  const bool appearance = ap.dict && ap.dict->contains("N");
  const bool exempt = popup || subtype == std::optional<std::string_view>("Link");
  if (!appearance && !exempt && !zero_size(doc, dict.get("Rect")))
    out.push_back(issue(IssueKind::AnnotAppearance, arg, page));
  if (dict.contains("AA")) out.push_back(issue(IssueKind::AnnotActions, arg, page));
}

// Step 6d: a font and whether its program is embedded.
void check_font(const Document& doc, const Dict& dict, std::optional<std::string_view> subtype,
                std::vector<Issue>& out) {
  if (subtype == std::optional<std::string_view>("Type3")) return;
  Resolved descriptor;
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
    bool lzw = held->as_name() == std::optional<std::string_view>("LZWDecode");
    if (const auto* array = held->as_array())
      for (const Object& element : *array)
        lzw = lzw || element.as_name() == std::optional<std::string_view>("LZWDecode");
    if (lzw) out.push_back(issue(IssueKind::Lzw));
  }
  if (dict.contains("F") || dict.contains("FFilter")) out.push_back(issue(IssueKind::External));
  if (subtype == std::optional<std::string_view>("PS")) out.push_back(issue(IssueKind::PostScript));
  if (subtype == std::optional<std::string_view>("Image")) {
    const Object* interpolate = dict.get("Interpolate");
    if (interpolate && interpolate->as_bool() == std::optional<bool>(true))
      out.push_back(issue(IssueKind::Interpolated));
    if (dict.contains("Alternates") || dict.contains("OPI")) out.push_back(issue(IssueKind::Alternates));
  }
}

// Step 6: every object.
void check_objects(const Document& doc, Level level,
                   const std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>>& list,
                   AnnotPages& pages, std::vector<Issue>& out) {
  for (const auto& [ref, object] : list) {
    const Dict* dict = object->dict_view();
    if (!dict) continue;
    const auto type = name_of(*dict, "Type");
    const auto subtype = name_of(*dict, "Subtype");
    if (const auto s = name_of(*dict, "S"); s && forbidden_action(*s)) {
      const bool action = type ? *type == "Action" : !(dict->contains("P") && dict->contains("K"));
      if (action) out.push_back(issue(IssueKind::Action, name_text(*s)));
    }
    const bool annot = type == std::optional<std::string_view>("Annot") ||
                       (subtype && dict->contains("Rect") && dict->contains("P"));
    if (annot) check_annotation(doc, ref, *dict, subtype, pages, out);
    if (annot && subtype && std::ranges::find(kForbiddenAnnots, *subtype) != kForbiddenAnnots.end())
      continue;
    if (dict->contains("FT") && dict->contains("AA") && type != std::optional<std::string_view>("Annot"))
      out.push_back(issue(IssueKind::FieldActions));
    if (type == std::optional<std::string_view>("Font") || (dict->contains("BaseFont") && subtype))
      check_font(doc, *dict, subtype, out);
    if (object->as_stream()) check_stream(doc, *dict, subtype, out);
    if (type == std::optional<std::string_view>("Filespec") && dict->contains("EF")) {
      if (level == Level::A2b)
        out.push_back(issue(IssueKind::EmbeddedNotPdfa));
      else if (!dict->contains("AFRelationship"))
        out.push_back(issue(IssueKind::NoRelationship));
    }
  }
}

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
  return filled(translate(template_text), arg);
}

std::vector<Issue> verify(const Document& doc, Level level) {
  std::vector<Issue> out;
  check_metadata(doc, level, out);
  const auto list = objects(doc);
  check_colour(doc, list, out);
  const std::vector<folium_model::Page> pages = folium_model::pages(doc);
  check_catalog_and_pages(doc, pages, out);
  AnnotPages annot_pages(doc, pages);
  check_objects(doc, level, list, annot_pages, out);
  return without_repeats(std::move(out));
}

}  // namespace folium_preflight
