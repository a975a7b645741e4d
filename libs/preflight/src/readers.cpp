// The readers verification and conversion share: the catalog, the objects, the metadata,
// the device colour a document uses, its PDF/A output intent and forbidden actions.

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_set>

#include "folium/cos/listed.hpp"
#include "folium/model/pages.hpp"

#include "folium/cos/catalog.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/preflight/preflight.hpp"
#include "readers.hpp"

namespace folium_preflight {

namespace {

// Compared whole and case-sensitively with an action's /S.
constexpr std::array<std::string_view, 11> kForbiddenActions{
    "Launch",      "Sound", "Movie", "ResetForm",  "ImportData", "Hide",
    "SetOCGState", "Rendition", "Trans", "GoTo3DView", "JavaScript"};

// Splits content bytes at the PDF white-space bytes and notes the device colour
// operators among the tokens.
void scan_tokens(std::span<const std::uint8_t> data, ColourUse& use) {
  // Takes one token as the half-open range from start to end. Flags are only ever set, so the
  // caller can collect many streams in one ColourUse.
  auto note = [&](std::size_t start, std::size_t end) {
    const std::size_t n = end - start;
    if (n == 1) {
      const auto c = data[start];
      if (c == 'g' || c == 'G') use.gray = true;
      if (c == 'k' || c == 'K') use.cmyk = true;
    } else if (n == 2) {
      const auto a = data[start];
      const auto b = data[start + 1];
      if ((a == 'r' && b == 'g') || (a == 'R' && b == 'G')) use.rgb = true;
    } else {
      // A device space named directly by cs, CS or an inline image.
      const std::string_view token(reinterpret_cast<const char*>(data.data()) + start, n);
      if (token == "/DeviceCMYK" || token == "/CMYK") use.cmyk = true;
      if (token == "/DeviceRGB" || token == "/RGB") use.rgb = true;
      if (token == "/DeviceGray" || token == "/G") use.gray = true;
    }
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto c = data[i];
    if (c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32) {
      // Two white-space bytes in a row leave an empty range, which is skipped. "0 0 1 rg" gives
      // four tokens, of which only the last sets a flag.
      if (i > start) note(start, i);
      start = i + 1;
    }
  }
  // The last token has no white space behind it to trigger the note in the loop.
  if (data.size() > start) note(start, data.size());
}

// `holder` is either a resource dictionary or any object that may itself be one. An image's
// /ColorSpace is a name or an array rather than a dictionary, so it ends here without effect.
void note_defaults(const Document& doc, const Dict* holder, ColourUse& use) {
  if (!holder) return;
  const Object* spaces = holder->get("ColorSpace");
  if (!spaces) return;
  const auto resolved = doc.resolve(*spaces);
  const Dict* dict = resolved->as_dict();
  if (!dict) return;
  if (dict->contains("DefaultRGB")) use.default_rgb = true;
  if (dict->contains("DefaultCMYK")) use.default_cmyk = true;
}

// The streams that hold content: the pages' Contents, form XObjects, tiling patterns, Type 3
// glyphs and annotation appearances. Other streams (font programs, profiles, metadata,
// attachments) hold bytes that only look like operators.
std::unordered_set<std::uint32_t> content_streams(
    const Document& doc,
    const std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>>& list) {
  std::unordered_set<std::uint32_t> out;
  // Adds what the value lists and also the value's own reference. If /Contents refers to an array
  // object, that array's number gets in as well, which does no harm: uses_device_colour scans only
  // numbers that belong to streams.
  auto add_all = [&](const Object* value) {
    for (const ObjRef ref : folium_cos::document::listed_refs(doc, value)) out.insert(ref.num);
    if (value)
      if (const auto ref = value->as_ref()) out.insert(ref->num);
  };
  for (const folium_model::Page& page : folium_model::pages(doc)) add_all(page.dict.get("Contents"));
  for (const auto& [ref, object] : list) {
    const Dict* dict = object->dict_view();
    if (!dict) continue;
    if (object->as_stream() && (name_of(*dict, "Subtype") == std::optional<std::string_view>("Form") ||
                                dict->integer("PatternType") == std::optional<std::int64_t>(1)))
      out.insert(ref.num);
    // resolved_view also accepts a stream's dictionary; the as_dict test keeps to plain
    // dictionaries, whose values are the glyph streams.
    if (const Resolved procs = resolved_view(doc, dict->get("CharProcs"));
        procs.dict && procs.held->as_dict())
      for (const auto& [key, value] : *procs.dict) add_all(&value);
    if (const Resolved ap = resolved_view(doc, dict->get("AP")); ap.dict && ap.held->as_dict())
      for (const auto& [key, value] : *ap.dict) {
        add_all(&value);
        // An entry such as /N is either one appearance stream or a dictionary of states, each with
        // its own stream. Without the as_dict test, the entries of an appearance stream's
        // dictionary would be taken for states.
        if (const Resolved states = resolved_view(doc, &value); states.dict && states.held->as_dict())
          for (const auto& [state, appearance] : *states.dict) add_all(&appearance);
      }
  }
  return out;
}

}  // namespace

std::unordered_set<ObjRef> listed_annotations(const Document& doc) {
  std::unordered_set<ObjRef> out;
  for (const folium_model::Page& page : folium_model::pages(doc))
    for (const ObjRef ref : folium_cos::document::listed_refs(doc, page.dict.get("Annots")))
      out.insert(ref);
  return out;
}

// Being listed is not enough without a /Subtype, whereas /Type /Annot is enough on its own, even
// when no page lists the object.
bool is_annotation(const std::unordered_set<ObjRef>& listed, ObjRef ref, const Dict& dict) {
  return name_of(dict, "Type") == std::optional<std::string_view>("Annot") ||
         (listed.contains(ref) && dict.contains("Subtype"));
}

namespace {

// The key under which the name tree `node` files `ref`, looked for at most 32 levels deep.
std::optional<std::string> tree_key(const Document& doc, const Object* node, ObjRef ref, int depth) {
  // The depth limit also ends the recursion when a node's Kids lead back to one of its ancestors.
  if (!node || depth > 32) return std::nullopt;
  const Resolved held = resolved_view(doc, node);
  if (!held.dict) return std::nullopt;
  // Names alternates keys and values: in [k0 v0 k1 v1] the values sit at i + 1 for i = 0 and 2,
  // and an odd element at the end is ignored. Values are matched by reference, not by content, and
  // a match whose key is not a string lets the search go on.
  if (const Object* names = held.dict->get("Names")) {
    const auto array_held = doc.resolve(*names);
    if (const auto* array = array_held->as_array())
      for (std::size_t i = 0; i + 1 < array->size(); i += 2)
        if ((*array)[i + 1].as_ref() == std::optional<ObjRef>(ref)) {
          const auto key = doc.resolve((*array)[i]);
          if (const auto* text = key->as_string()) return text->to_text();
        }
  }
  // The search is by value, not by key, so the key order of the tree cannot narrow it and the kids
  // are tried in turn until one gives a name.
  if (const Object* kids = held.dict->get("Kids")) {
    const auto array_held = doc.resolve(*kids);
    if (const auto* array = array_held->as_array())
      for (const Object& kid : *array)
        if (auto found = tree_key(doc, &kid, ref, depth + 1)) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> attachment_name(const Document& doc, ObjRef ref, const Dict& spec) {
  // An entry that is not a string, or is an empty one, counts as missing: an empty /UF falls
  // through to /F, and an empty /F to the name tree.
  for (const std::string_view key : {"UF", "F"})
    if (const Object* value = spec.get(key)) {
      const auto held = doc.resolve(*value);
      if (const auto* text = held->as_string(); text && !text->to_text().empty()) return text->to_text();
    }
  const Resolved names = resolved_view(doc, catalog(doc).get("Names"));
  if (!names.dict) return std::nullopt;
  return tree_key(doc, names.dict->get("EmbeddedFiles"), ref, 0);
}

std::optional<std::string_view> mime_type(const std::optional<std::string>& name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {"pdf", "application/pdf"}, {"xml", "text/xml"}, {"txt", "text/plain"},
      {"csv", "text/csv"}, {"json", "application/json"}, {"html", "text/html"},
      {"htm", "text/html"}, {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
      {"tif", "image/tiff"}, {"tiff", "image/tiff"}, {"zip", "application/zip"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"odt", "application/vnd.oasis.opendocument.text"},
  }};
  if (!name) return std::nullopt;
  // Only the part behind the last dot counts, in lower case: "Report.PDF" gives "pdf" and a type,
  // "data.tar.gz" gives "gz" and nothing. The returned view points at static text, so it outlives
  // the name passed in.
  const std::size_t dot = name->rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string extension = name->substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [ext, type] : kTypes)
    if (ext == extension) return type;
  return std::nullopt;
}

bool binary_header_comment(const Document& doc) {
  // Both early returns mean there are no bytes on file to judge; see the rule at the declaration.
  if (doc.needs_full_rewrite) return true;
  const auto& source = doc.source();
  if (!source || source->empty()) return true;
  const std::span<const std::uint8_t> bytes = source->span();
  // Moves to the end of the header line, then past CR, LF or CR LF. With the header "%PDF-1.7" at
  // offset 0 and a single LF, `at` goes to 8 and then 9.
  std::size_t at = static_cast<std::size_t>(doc.header_offset);
  while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n') ++at;
  if (at < bytes.size() && bytes[at] == '\r') ++at;
  if (at < bytes.size() && bytes[at] == '\n') ++at;
  // The comment needs five bytes, the percent sign and four more. Testing the length first keeps
  // the reads below inside the span.
  if (at + 5 > bytes.size() || bytes[at] != '%') return false;
  for (std::size_t i = 1; i <= 4; ++i)
    if (bytes[at + i] < 128) return false;
  return true;
}

bool forbidden_action(std::string_view type) {
  return std::ranges::find(kForbiddenActions, type) != kForbiddenActions.end();
}

// The value is taken as written: a reference to a name is not followed and gives nothing. The view
// does not own its bytes, so the dictionary must stay alive while the result is used.
std::optional<std::string_view> name_of(const Dict& dict, std::string_view key) {
  const Object* value = dict.get(key);
  return value ? value->as_name() : std::nullopt;
}

// A catalog that cannot be had becomes an empty dictionary, so callers simply find no entries.
// They keep the returned copy in a local such as `root`, because pointers from get() are good only
// as long as it lives.
Dict catalog(const Document& doc) { return folium_cos::document::catalog_dict(doc).value_or(Dict{}); }

// Pairs each object with its reference, in the order of object_numbers(). The shared handles keep
// the objects alive, so dictionary pointers taken from the list stay usable while the list exists.
std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>> objects(const Document& doc) {
  std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>> out;
  const auto numbers = doc.object_numbers();
  out.reserve(numbers.size());
  for (std::uint32_t num : numbers) out.emplace_back(ObjRef{num, doc.generation(num)}, doc.get(num));
  return out;
}

std::optional<std::string> metadata(const Document& doc) {
  const Dict root = catalog(doc);
  const Object* entry = root.get("Metadata");
  if (!entry) return std::nullopt;
  const auto stream = doc.resolve(*entry);
  const auto* s = stream->as_stream();
  if (!s) return std::nullopt;
  // Decoding is bounded by MAX_DECODED. A stream that fails to decode gives the same result as no
  // metadata, and verification then reports it as missing.
  auto data = s->decoded_within(folium_cos::object::MAX_DECODED);
  if (!data) return std::nullopt;
  return folium_cos::utf8::lossy_utf8(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
}

// Joins two sources: colour spaces named in dictionaries and operators found in content streams.
// The flags cover the whole document, not a page or an object, and none is ever reset.
ColourUse uses_device_colour(
    const Document& doc,
    const std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>>& list) {
  ColourUse use;
  const auto contents = content_streams(doc, list);
  for (const auto& [ref, object] : list) {
    const Dict* dict = object->dict_view();
    if (!dict) continue;
    const Resolved resources = resolved_view(doc, dict->get("Resources"));
    // Resource dictionaries can be objects of their own or be held by another object, so the
    // object itself and its /Resources are both looked at.
    note_defaults(doc, dict, use);
    note_defaults(doc, resources.dict, use);
    if (const Object* space = dict->get("ColorSpace")) {
      const auto resolved = doc.resolve(*space);
      // Only a plain name counts as device colour here; a space given as an array leaves the flags
      // alone.
      if (auto name = resolved->as_name()) {
        if (*name == "DeviceRGB") use.rgb = true;
        if (*name == "DeviceGray") use.gray = true;
        if (*name == "DeviceCMYK") use.cmyk = true;
      }
    }
    const auto* stream = object->as_stream();
    if (!stream || !contents.contains(ref.num)) continue;
    if (use.gray && use.rgb && use.cmyk) continue;  // the scan could add nothing
    auto data = stream->decoded_within(folium_cos::object::MAX_DECODED);
    if (data) scan_tokens(*data, use);
  }
  return use;
}

// The first GTS_PDFA1 intent with a DestOutputProfile decides, and later ones are not read. The
// result is empty without such an intent, marked present with a component count, or marked present
// without one when the count cannot be told.
IntentProfile pdfa_intent_profile(const Document& doc) {
  const Dict root = catalog(doc);
  const Object* intents = root.get("OutputIntents");
  if (!intents) return {};
  const auto array_held = doc.resolve(*intents);
  const auto* array = array_held->as_array();
  if (!array) return {};
  for (const Object& element : *array) {
    const auto held = doc.resolve(element);
    const Dict* intent = held->as_dict();
    if (!intent) continue;
    if (name_of(*intent, "S") != std::optional<std::string_view>("GTS_PDFA1")) continue;
    const Object* profile = intent->get("DestOutputProfile");
    if (!profile) continue;
    IntentProfile out{true, std::nullopt};
    const auto profile_held = doc.resolve(*profile);
    const auto* stream = profile_held->as_stream();
    if (!stream) return out;
    // The stream's own /N takes precedence over the profile's header. The range test makes the
    // cast to 32 bits lossless; a negative or larger number falls through to the header.
    if (auto n = stream->dict.integer("N"); n && *n >= 0 && *n <= 0xFFFFFFFF) {
      out.components = static_cast<std::uint32_t>(*n);
      return out;
    }
    auto data = stream->decoded_within(folium_cos::object::MAX_DECODED);
    // The colour space signature occupies bytes 16 to 19 of an ICC header, so at least 20 bytes
    // are needed. srgb() writes "RGB " there, which gives 3; a signature not tested below leaves
    // the count open.
    if (!data || data->size() < 20) return out;
    const std::string_view signature(reinterpret_cast<const char*>(data->data()) + 16, 4);
    if (signature == "GRAY") out.components = 1;
    if (signature == "RGB ") out.components = 3;
    if (signature == "CMYK") out.components = 4;
    return out;
  }
  return {};
}

bool forbidden(const Document& doc, const Object& value) {
  const auto held = doc.resolve(value);
  // A value that resolves to null counts as forbidden, although it has no action type. Other
  // values that are not dictionaries, such as a destination array, are let through.
  if (held->is_null()) return true;
  const Dict* dict = held->as_dict();
  if (!dict) return false;
  const auto type = name_of(*dict, "S");
  return type && forbidden_action(*type);
}

}  // namespace folium_preflight
