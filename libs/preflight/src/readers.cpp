// The readers verification and conversion share: the catalog, the objects, the metadata,
// the device colour a document uses, its PDF/A output intent and forbidden actions.

#include <algorithm>
#include <array>

#include "folium/cos/catalog.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/preflight/preflight.hpp"
#include "readers.hpp"

namespace folium_preflight {

namespace {

constexpr std::array<std::string_view, 11> kForbiddenActions{
    "Launch",      "Sound", "Movie", "ResetForm",  "ImportData", "Hide",
    "SetOCGState", "Rendition", "Trans", "GoTo3DView", "JavaScript"};

// Splits content bytes at the PDF white-space bytes and notes the device colour
// operators among the tokens.
void scan_tokens(std::span<const std::uint8_t> data, ColourUse& use) {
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
    }
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto c = data[i];
    if (c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32) {
      if (i > start) note(start, i);
      start = i + 1;
    }
  }
  if (data.size() > start) note(start, data.size());
}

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

}  // namespace

bool forbidden_action(std::string_view type) {
  return std::ranges::find(kForbiddenActions, type) != kForbiddenActions.end();
}

std::optional<std::string_view> name_of(const Dict& dict, std::string_view key) {
  const Object* value = dict.get(key);
  return value ? value->as_name() : std::nullopt;
}

Dict catalog(const Document& doc) { return folium_cos::document::catalog_dict(doc).value_or(Dict{}); }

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
  auto data = s->decoded_within(folium_cos::object::MAX_DECODED);
  if (!data) return std::nullopt;
  return folium_cos::utf8::lossy_utf8(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
}

ColourUse uses_device_colour(
    const Document& doc,
    const std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>>& list) {
  ColourUse use;
  for (const auto& [ref, object] : list) {
    const Dict* dict = object->dict_view();
    if (!dict) continue;
    const Resolved resources = resolved_view(doc, dict->get("Resources"));
    note_defaults(doc, dict, use);
    note_defaults(doc, resources.dict, use);
    if (const Object* space = dict->get("ColorSpace")) {
      const auto resolved = doc.resolve(*space);
      if (auto name = resolved->as_name()) {
        if (*name == "DeviceRGB") use.rgb = true;
        if (*name == "DeviceGray") use.gray = true;
        if (*name == "DeviceCMYK") use.cmyk = true;
      }
    }
    const auto* stream = object->as_stream();
    if (!stream || dict->contains("Type")) continue;
    if (use.gray && use.rgb && use.cmyk) continue;  // the scan could add nothing
    if (const Object* subtype = dict->get("Subtype");
        subtype && subtype->as_name() != std::optional<std::string_view>("Form"))
      continue;
    auto data = stream->decoded_within(folium_cos::object::MAX_DECODED);
    if (data) scan_tokens(*data, use);
  }
  return use;
}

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
    if (auto n = stream->dict.integer("N"); n && *n >= 0 && *n <= 0xFFFFFFFF) {
      out.components = static_cast<std::uint32_t>(*n);
      return out;
    }
    auto data = stream->decoded_within(folium_cos::object::MAX_DECODED);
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
  if (held->is_null()) return true;
  const Dict* dict = held->as_dict();
  if (!dict) return false;
  const auto type = name_of(*dict, "S");
  return type && forbidden_action(*type);
}

}  // namespace folium_preflight
