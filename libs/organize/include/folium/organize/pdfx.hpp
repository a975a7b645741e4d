#pragma once
// The print-exchange identity of a document (PDF/X): its output intents, the version,
// conformance and trapping entries of its information dictionary and the same facts in
// its XMP packet, read from one document and written into a new one that is made of it.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/organize/copier.hpp"
#include "folium/organize/error.hpp"

namespace folium_organize::pdfx {

using folium_cos::document::Document;
using folium_cos::object::Object;
using import::RefMap;

// Output-intent profiles and XMP packets are decoded within this many bytes.
inline constexpr std::size_t MAX_PDFX_DECODED = 64 * 1024 * 1024;

// One output intent as compared: the S name, the condition identifier and the profile.
struct Intent {
  std::string subtype;
  std::string condition;
  std::vector<std::uint8_t> profile;
  friend bool operator==(const Intent&, const Intent&) = default;
};

struct PrintStandard {
  std::vector<Intent> intents;
  std::optional<std::string> version;
  std::optional<std::string> conformance;
  // The catalog's OutputIntents exactly as stored, to copy the intents from.
  std::optional<Object> output_intents;
  std::optional<std::string> trapped;  // "True", "False" or "Unknown"
  bool has_xmp = false;

  // Never fails: what cannot be read is absent.
  static PrintStandard of(const Document& doc);
  // The intents, versions, conformances and trapped texts agree.
  bool same_as(const PrintStandard& other) const;
};

// Writes `standard` into `target`: the intents copied from `source` (reusing what
// `object_map` already copied), the information entries and, when the source had XMP,
// a new packet. Steps done before a failure stay done.
std::expected<void, OrganizeError> carry(Document& target, const Document* source,
                                         const PrintStandard& standard, RefMap object_map);

// The XMP packet for `target` holding its title and the standard's facts.
std::string packet(const Document& target, const PrintStandard& standard,
                   std::string_view version);

// The text of `property` ("pdfxid:GTS_PDFXVersion") in an XMP packet, attribute form
// first, then element form; nothing when absent or empty.
std::optional<std::string> xmp_value(std::string_view xmp, std::string_view property);

// Text escaped for XML: characters XML cannot hold dropped, & < > " as entities.
std::string esc(std::string_view text);
// The five named entities replaced, &amp; last.
std::string unescape(std::string_view text);

}  // namespace folium_organize::pdfx
