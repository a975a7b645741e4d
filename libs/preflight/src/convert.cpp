// Conversion towards PDF/A-2b or 3b, and what a document declares.

#include <algorithm>
#include <array>
#include <cctype>

#include "folium/cos/listed.hpp"
#include "folium/cos/names.hpp"
#include "folium/model/pages.hpp"
#include "folium/preflight/icc.hpp"
#include "folium/preflight/preflight.hpp"
#include "folium/preflight/xmp.hpp"
#include "readers.hpp"

namespace folium_preflight {

namespace {

using namespace folium_cos::names;
using folium_cos::object::Name;

// Annotations with these subtypes are not repaired: clean_objects takes them off their pages.
// Names are compared exactly, including case.
constexpr std::array<std::string_view, 5> kForbiddenAnnots{"3D", "Sound", "Movie", "Screen",
                                                           "RichMedia"};

// Returns the bare unexpected value, which converts to any expected with this error type, so
// functions returning an Object, a Report or nothing can all use it.
std::unexpected<PreflightError> refused(CosError error) {
  return std::unexpected(PreflightError::cos_error(std::move(error)));
}

// The object `ref` names as a copy, refused when it is neither a dictionary nor a stream.
std::expected<Object, PreflightError> editable(const Document& doc, ObjRef ref) {
  // The caller edits this copy and stores it with doc.set; until then the document keeps the old
  // object. Objects taken from the document earlier are not changed by the edit.
  Object copy = *doc.get(ref.num);
  if (!copy.dict_view()) return refused(CosError::not_dictionary(ref));
  return copy;
}

// One instance serves one convert call, from associate_files to count_lines. Besides the totals it
// carries the shared empty appearance, so it must be passed by reference through the steps.
struct Counters {
  // Counts objects, not entries: an annotation losing both AA and A adds 1. Pages and action
  // objects set to null add to the same total.
  std::size_t actions = 0;
  std::size_t print = 0;
  std::size_t images = 0;
  std::size_t multimedia = 0;
  // Counts repairs rather than attachments: associate_files adds 1 for a new AF entry and
  // complete_attachment adds 1 for a completed specification.
  std::size_t embedded = 0;
  std::size_t hidden = 0;
  std::size_t hidden_fields = 0;
  std::size_t appearances = 0;
  // The empty appearance hidden fields share, made when the first one needs it.
  std::optional<ObjRef> empty_appearance;
};

// Steps 3 to 6: the catalog copy's actions, JavaScript and the form's NeedAppearances.
std::expected<void, PreflightError> clean_catalog(Document& doc, Dict& root,
                                                  std::vector<std::string>& changes) {
  if (root.remove("AA")) changes.emplace_back("Removed the document's additional actions");
  if (const Object* open = root.get("OpenAction")) {
    // OpenAction may also be a destination array, and forbidden is true for null as well; the
    // dictionary test limits the removal to real action dictionaries.
    const auto held = doc.resolve(*open);
    if (held->as_dict() && forbidden(doc, *open)) {
      root.remove("OpenAction");
      changes.emplace_back("Removed the open action");
    }
  }
  // The edited dictionary is stored directly in the catalog copy. When Names was a reference, the
  // object it named is left as it is and the catalog no longer points to it.
  if (const Resolved names = resolved_view(doc, root.get("Names"));
      names.dict && names.dict->contains("JavaScript")) {
    Dict copy = *names.dict;
    copy.remove("JavaScript");
    root.set("Names", std::move(copy));
    changes.emplace_back("Removed document-level JavaScript");
  }
  Object* form = root.get_mut("AcroForm");
  if (!form) return {};
  bool cleared = false;
  // An indirect form is written to the document at once. A direct one is part of the catalog copy
  // and reaches the document only when convert stores that copy. Removing the key is enough, since
  // its default is false.
  if (const auto ref = form->as_ref()) {
    auto object = editable(doc, *ref);
    if (!object) return std::unexpected(object.error());
    cleared = object->dict_view_mut()->remove("NeedAppearances").has_value();
    doc.set(ref->num, ref->gen, std::move(*object));
  } else if (Dict* direct = form->as_dict_mut()) {
    cleared = direct->remove("NeedAppearances").has_value();
  }
  if (cleared) changes.emplace_back("Cleared NeedAppearances");
  return {};
}

// Step 7: an sRGB output intent, unless the document has a PDF/A intent or uses CMYK.
void add_intent(Document& doc, Dict& root, std::vector<std::string>& changes) {
  // Reads the catalog still stored in the document, not the copy in root; the earlier steps have
  // not touched OutputIntents, so both agree. With CMYK in use an RGB profile would not cover the
  // colours, and the finding is left for verify to report.
  if (pdfa_intent_profile(doc).present || uses_device_colour(doc, objects(doc)).cmyk) return;
  Dict profile;
  // The number of colour components in the profile, three for RGB.
  profile.set("N", 3);
  const ObjRef stream = doc.add(Object(Stream::flate(std::move(profile), icc::srgb())));
  Dict intent;
  intent.set("Type", Object::name("OutputIntent"));
  intent.set("S", Object::name("GTS_PDFA1"));
  intent.set("OutputConditionIdentifier", PdfString::text("sRGB IEC61966-2.1"));
  intent.set("Info", PdfString::text("sRGB IEC61966-2.1"));
  intent.set("DestOutputProfile", stream);
  Array intents;
  // Intents of other kinds stay and the new one goes last. A value that is not an array is
  // replaced.
  if (const Object* existing = root.get("OutputIntents")) {
    const auto held = doc.resolve(*existing);
    if (const auto* array = held->as_array()) intents = *array;
  }
  intents.emplace_back(std::move(intent));
  root.set("OutputIntents", std::move(intents));
  changes.emplace_back("Added an sRGB output intent");
}

// Step 8: the XMP packet identifies the file. The document's own packet is kept (its other
// schemas, extension schemas and identifiers) and only corrected; a document without one,
// or with one that cannot be edited, gets a packet made from its document information.
void add_metadata(Document& doc, Dict& root, Level level, std::vector<std::string>& changes) {
  const auto existing = metadata(doc);
  std::optional<std::string> packet;
  if (existing) packet = xmp::identified(doc, *existing, level_part(level));
  if (!packet) packet = xmp::packet(doc, level_part(level));
  Dict dict;
  const Object* entry = root.get("Metadata");
  const auto ref = entry ? entry->as_ref() : std::nullopt;
  const auto held = ref ? doc.get(ref->num) : nullptr;
  // When the old packet was readable, its stream object is overwritten under the same number, so
  // other references to it stay valid. Otherwise a new object is added and the catalog is pointed
  // at it.
  const bool replace = existing && held && held->as_stream();
  if (replace) {
    dict = held->as_stream()->dict;
    // These entries describe the old encoded bytes. The new packet is stored as plain text, and a
    // Filter left behind would make readers try to decode it.
    for (const std::string_view key : {"Filter", "DecodeParms", "Length"}) dict.remove(key);
  }
  dict.set("Type", Object::name("Metadata"));
  dict.set("Subtype", Object::name("XML"));
  Object stream(Stream::from_raw(std::move(dict), std::vector<std::uint8_t>(packet->begin(), packet->end())));
  if (replace)
    doc.set(ref->num, ref->gen, std::move(stream));
  else
    root.set("Metadata", doc.add(std::move(stream)));
  changes.push_back("Identified the file as " + std::string(level_name(level)) +
                    " in its XMP metadata");
}

// Step 8b, PDF/A-3: every attachment among the catalog's associated files.
void associate_files(Document& doc, Dict& root, Counters& counters) {
  // Starts from the references already in AF so that none is lost or listed twice. With object 8
  // listed and 8 and 12 both attachments, the new array holds 8 and 12. When nothing is missing,
  // AF is not rewritten.
  const auto listed = folium_cos::document::listed_refs(doc, root.get("AF"));
  Array associated;
  for (const ObjRef ref : listed) associated.emplace_back(ref);
  bool added = false;
  for (const auto& [ref, object] : objects(doc)) {
    const Dict* dict = object->dict_view();
    if (!dict || name_of(*dict, "Type") != std::optional<std::string_view>("Filespec") ||
        !dict->contains("EF") || std::ranges::find(listed, ref) != listed.end())
      continue;
    associated.emplace_back(ref);
    added = true;
    ++counters.embedded;
  }
  if (added) root.set("AF", std::move(associated));
}

// Step 11a: an annotation taken off every page that lists it, and out of the file: what
// the conversion removes must not stay behind as an object.
std::expected<void, PreflightError> unlist(Document& doc, ObjRef annot) {
  for (const folium_model::Page& page : folium_model::pages(doc)) {
    const Object* annots = page.dict.get("Annots");
    if (!annots) continue;
    const auto held = doc.resolve(*annots);
    const auto* array = held->as_array();
    if (!array) continue;
    // Matches number and generation. An annotation written directly in the array has no reference
    // and never matches, so it is kept.
    auto listed = [&](const Object& o) { return o.as_ref() == std::optional<ObjRef>(annot); };
    if (std::ranges::none_of(*array, listed)) continue;
    // The shortened list is stored directly in this page's dictionary. An array object shared by
    // several pages is not edited; each page that lists the annotation gets its own list.
    Array kept;
    for (const Object& element : *array)
      if (!listed(element)) kept.push_back(element);
    auto object = editable(doc, page.reference);
    if (!object) return std::unexpected(object.error());
    object->dict_view_mut()->set("Annots", std::move(kept));
    doc.set(page.reference.num, page.reference.gen, std::move(*object));
  }
  // Done after the pages, which no longer name the object by then. Other references to it now
  // resolve to null, and clean_objects skips it by that null.
  doc.set(annot.num, annot.gen, Object(folium_cos::object::Null{}));
  return {};
}

// An appearance that draws nothing, shared by the hidden fields.
ObjRef empty_appearance(Document& doc, Counters& counters) {
  // Later hidden fields reuse the first stream, so a document with many of them gains one object,
  // and one without any gains none.
  if (!counters.empty_appearance) {
    Dict form;
    form.set("Type", Object::name("XObject"));
    form.set("Subtype", Object::name("Form"));
    form.set("BBox", Array{Object(0), Object(0), Object(1), Object(1)});
    counters.empty_appearance = doc.add(Object(Stream::from_raw(std::move(form), {})));
  }
  return *counters.empty_appearance;
}

// Steps 11b and 11c: an annotation's or a field's actions, its flags and its appearance.
// A hidden annotation must not become visible by being set to print: a hidden widget keeps
// its field and gets an appearance that draws nothing; any other hidden annotation is taken
// off its pages.
std::expected<void, PreflightError> clean_actions(Document& doc, ObjRef ref, const Dict& dict, bool annot,
                                                  std::optional<std::string_view> subtype,
                                                  Counters& counters) {
  // Changes gather in this copy, which is stored once at the end and only if something changed.
  Dict copy = dict;
  bool actions = copy.remove("AA").has_value();
  if (const Object* a = copy.get("A"); a && forbidden(doc, *a)) {
    copy.remove("A");
    actions = true;
  }
  bool changed = actions;
  if (actions) ++counters.actions;
  if (annot && subtype != std::optional<std::string_view>("Popup")) {
    const Object* f = copy.get("F");
    // A missing F, or one that is not an integer, counts as 0: neither hidden nor set to print.
    const std::int64_t flags = f ? f->as_int().value_or(0) : 0;
    // 0x22 is Hidden (2) plus NoView (32); either one makes the annotation count as hidden.
    const bool hidden = (flags & 0x22) != 0;
    if (hidden && subtype != std::optional<std::string_view>("Widget")) {
      if (auto done = unlist(doc, ref); !done) return done;
      // The pop-up belongs to the annotation just removed, so it goes too. The return then skips
      // the final store, which would bring the nulled annotation back.
      if (const auto popup = dict.get("Popup") ? dict.get("Popup")->as_ref() : std::nullopt)
        if (auto done = unlist(doc, *popup); !done) return done;
      ++counters.hidden;
      return {};
    }
    if (hidden) {
      Dict ap;
      // Replaces the field's real appearance before the hidden flags are cleared below; otherwise
      // clearing them would reveal content that was not shown before.
      ap.set("N", empty_appearance(doc, counters));
      copy.set("AP", std::move(ap));
      ++counters.hidden_fields;
      changed = true;
    }
    // Clears Invisible, Hidden, NoView and ToggleNoView and sets Print, leaving the other bits
    // alone. Flags 0 become 4, and 66 (Hidden and ReadOnly) becomes 68 (Print and ReadOnly).
    const std::int64_t wanted = (flags & ~std::int64_t{0x127}) | 4;
    if (wanted != flags) {
      copy.set("F", wanted);
      // A hidden field is already counted in hidden_fields, so its new flags are not reported a
      // second time.
      if (!hidden) ++counters.print;
      changed = true;
    }
  }
  if (annot) {
    const Resolved ap = resolved_view(doc, copy.get("AP"));
    // Looks at the copy, so the appearance just given to a hidden field, which has only N, passes
    // unchanged. A stream also offers a dictionary view, hence the separate test for a plain
    // dictionary.
    if (ap.dict && ap.held->as_dict() &&
        std::ranges::any_of(*ap.dict, [](const auto& entry) { return entry.first != "N"; })) {
      // Built as a new direct dictionary, so an AP object shared with other annotations is not
      // altered. Without an N entry the result is empty.
      Dict only;
      if (const Object* n = ap.dict->get("N")) only.set("N", *n);
      copy.set("AP", std::move(only));
      ++counters.appearances;
      changed = true;
    }
  }
  if (changed) doc.set(ref.num, ref.gen, std::move(copy));
  return {};
}

// Step 11d, PDF/A-3: an attachment's relationship, file names and MIME type.
void complete_attachment(Document& doc, ObjRef ref, const Dict& dict, Counters& counters) {
  Dict copy = dict;
  bool changed = false;
  if (!copy.contains("AFRelationship")) {
    copy.set("AFRelationship", Object::name("Unspecified"));
    changed = true;
  }
  // The name comes from the dictionary as it was before this step. It fills only the file name
  // entries that are missing; existing ones are never overwritten.
  const auto name = attachment_name(doc, ref, dict);
  if (name && !copy.contains("UF")) {
    copy.set("UF", PdfString::text(*name));
    changed = true;
  }
  if (name && !copy.contains("F")) {
    copy.set("F", PdfString::text(*name));
    changed = true;
  }
  const Resolved ef = resolved_view(doc, dict.get("EF"));
  const Object* file = ef.dict ? ef.dict->get("F") : nullptr;
  // F is preferred and UF stands in when there is no F. The stream found this way receives the
  // MIME type, unless it already has a Subtype.
  if (!file && ef.dict) file = ef.dict->get("UF");
  const auto file_ref = file ? file->as_ref() : std::nullopt;
  const auto type = mime_type(name);
  if (file_ref && type) {
    const auto held = doc.get(file_ref->num);
    if (const auto* stream = held->as_stream(); stream && !stream->dict.contains("Subtype")) {
      Stream with_type = *stream;
      with_type.dict.set("Subtype", Object::name(*type));
      doc.set(file_ref->num, file_ref->gen, Object(std::move(with_type)));
      // The type is stored on the embedded file stream, not on the specification, but it still
      // counts as completing this attachment.
      changed = true;
    }
  }
  if (changed) {
    doc.set(ref.num, ref.gen, std::move(copy));
    ++counters.embedded;
  }
}

// Step 11: every object after the pages were cleaned.
std::expected<void, PreflightError> clean_objects(Document& doc, Level level, Counters& counters) {
  // Gathered once, before annotations start to leave their pages, so the answer for a later object
  // does not depend on what was removed before it.
  const auto listed = listed_annotations(doc);
  // A snapshot: objects replaced during the loop still appear here in their earlier form. That is
  // why the next test asks the document itself whether the object has become null.
  for (const auto& [ref, object] : objects(doc)) {
    const Dict* dict = object->dict_view();
    if (!dict || doc.get(ref.num)->is_null()) continue;  // removed with the annotation before
    const auto type = name_of(*dict, "Type");
    const auto subtype = name_of(*dict, "Subtype");
    const auto* stream = object->as_stream();
    const bool annot = !stream && is_annotation(listed, ref, *dict);
    if (annot && subtype &&
        std::ranges::find(kForbiddenAnnots, *subtype) != kForbiddenAnnots.end()) {
      if (auto done = unlist(doc, ref); !done) return done;
      ++counters.multimedia;
      continue;
    }
    const Object* a = dict->get("A");
    // Covers form fields, which carry FT, and any other dictionary with a forbidden A entry, as
    // well as annotations. For those others only the actions are cleaned.
    if (!stream && (annot || dict->contains("FT") || (a && forbidden(doc, *a))))
      if (auto done = clean_actions(doc, ref, *dict, annot, subtype, counters); !done) return done;
    if (stream && subtype == std::optional<std::string_view>("Image")) {
      Stream copy = *stream;
      bool changed = copy.dict.remove("Alternates").has_value();
      // The removal stands left of the "or" so that it runs even when Alternates was already
      // removed; the other way round, short-circuiting would leave OPI in place.
      changed = copy.dict.remove("OPI").has_value() || changed;
      if (const Object* i = copy.dict.get("Interpolate"); i && i->as_bool() == std::optional<bool>(true)) {
        copy.dict.set("Interpolate", false);
        changed = true;
      }
      if (changed) {
        doc.set(ref.num, ref.gen, Object(std::move(copy)));
        ++counters.images;
      }
    }
    if (level == Level::A3b && type == std::optional<std::string_view>("Filespec") && dict->contains("EF"))
      complete_attachment(doc, ref, *dict, counters);
  }
  return {};
}

// Step 12: forbidden action objects become null.
void null_actions(Document& doc, Counters& counters) {
  for (const auto& [ref, object] : objects(doc)) {
    const Dict* dict = object->as_dict();
    if (!dict) continue;
    const auto s = name_of(*dict, "S");
    if (!s || !forbidden_action(*s)) continue;
    const auto type = name_of(*dict, "Type");
    // S is also the key for a structure element's type. An explicit Type decides; without one, a
    // dictionary holding both P and K is taken for a structure element and kept, and anything else
    // for an action.
    const bool action = type ? *type == "Action" : !(dict->contains("P") && dict->contains("K"));
    if (!action) continue;
    doc.set(ref.num, ref.gen, Object(folium_cos::object::Null{}));
    ++counters.actions;
  }
}

// Lines follow this table's order, not the order of the steps, and zero totals are left out. A
// print total of 3 reads "3: set annotations to print and show".
void count_lines(const Counters& counters, std::vector<std::string>& changes) {
  const std::array<std::pair<std::size_t, std::string_view>, 8> lines{{
      {counters.actions, "removed forbidden or additional actions"},
      {counters.print, "set annotations to print and show"},
      {counters.hidden, "removed hidden annotations"},
      {counters.hidden_fields, "gave hidden fields an empty printed appearance"},
      {counters.appearances, "kept only the normal appearance of annotations"},
      {counters.images, "cleared image interpolation and alternates"},
      {counters.multimedia, "removed multimedia annotations"},
      {counters.embedded, "completed embedded files' relationship, names and type"},
  }};
  for (const auto& [count, text] : lines)
    if (count > 0) changes.push_back(std::to_string(count) + ": " + std::string(text));
}

// An unsigned byte in decimal: an optional "+", then digits only.
std::optional<std::uint8_t> byte_number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view digits = *text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checked after each digit, so the value never exceeds 2559 and long input cannot overflow.
    // "+2" gives 2; "256" gives nothing.
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::expected<Report, PreflightError> convert(Document& doc, Level level) {
  // The steps work on a copy: the document takes it only when nothing remains, so a file
  // the conversion cannot make conformant never declares conformance.
  Document work = doc;
  Report report;
  auto& changes = report.changes;
  if (work.trailer.contains("Encrypt")) {
    work.remove_encryption();
    changes.emplace_back("Removed encryption");
  }
  const Object* root_entry = work.trailer.get("Root");
  const auto root_ref = root_entry ? root_entry->as_ref() : std::nullopt;
  // Tested before the catalog is read, because catalog answers a missing reference with an empty
  // dictionary, which would hide the problem. Returning here or later drops the working copy.
  if (!root_ref) return refused(CosError::syntax("no catalog", 0));
  // The catalog steps edit this one copy in turn, and it is stored once after them. A step that
  // needs another's change must look in root, not in the document.
  Dict root = catalog(work);
  if (auto done = clean_catalog(work, root, changes); !done) return std::unexpected(done.error());
  add_intent(work, root, changes);
  add_metadata(work, root, level, changes);
  Counters counters;
  if (level == Level::A3b) associate_files(work, root, counters);
  auto root_object = editable(work, *root_ref);
  if (!root_object) return std::unexpected(root_object.error());
  *root_object->dict_view_mut() = std::move(root);
  // Has to precede the passes below and the final verify, which read the catalog from the
  // document.
  work.set(root_ref->num, root_ref->gen, std::move(*root_object));

  for (const folium_model::Page& page : folium_model::pages(work)) {
    auto object = editable(work, page.reference);
    if (!object) return std::unexpected(object.error());
    // Removed here because clean_objects drops AA only from the dictionaries it hands to
    // clean_actions, and pages are not normally among them.
    if (object->dict_view_mut()->remove("AA")) ++counters.actions;
    work.set(page.reference.num, page.reference.gen, std::move(*object));
  }
  if (auto done = clean_objects(work, level, counters); !done) return std::unexpected(done.error());
  null_actions(work, counters);
  count_lines(counters, changes);
  // What was removed must leave the file: the next save writes it whole, in one revision.
  work.needs_full_rewrite = true;
  // The changes listed so far are returned even when something remains; they then tell what would
  // have been done.
  report.remaining = verify(work, level);
  if (report.remaining.empty()) doc = std::move(work);
  return report;
}

Declared declared(const Document& doc) {
  Declared out;
  if (const auto xml = metadata(doc)) {
    // Without a readable part there is no declaration, whatever the conformance says. Part "3"
    // with conformance "b" gives 3 and "B"; a missing conformance gives an empty string.
    if (const auto part = byte_number(xmp::value(*xml, "pdfaid:part")))
      out.pdfa = std::pair(*part, upper(xmp::value(*xml, "pdfaid:conformance").value_or("")));
    out.pdfua = byte_number(xmp::value(*xml, "pdfuaid:part"));
  }
  const Dict root = catalog(doc);
  const Object* intents = root.get("OutputIntents");
  if (!intents) return out;
  const auto held = doc.resolve(*intents);
  const auto* array = held->as_array();
  if (!array) return out;
  for (const Object& element : *array) {
    const Resolved intent = resolved_view(doc, &element);
    // Elements that are not dictionaries are skipped, while a dictionary without a text identifier
    // still adds an empty string, so positions in the result follow the dictionaries rather than
    // the array.
    if (!intent.dict) continue;
    std::string condition;
    if (const Object* id = intent.dict->get("OutputConditionIdentifier")) {
      const auto text = doc.resolve(*id);
      if (const auto* s = text->as_string()) condition = s->to_text();
    }
    out.output_conditions.push_back(std::move(condition));
  }
  return out;
}

}  // namespace folium_preflight
