#pragma once
// Checking a document against PDF/A-2b or PDF/A-3b and converting it towards one: a fixed
// set of structural tests over the catalog, the trailer, the pages and every object, each
// finding tagged with the ISO 19005 clause it breaks; and the conversion that repairs what
// can be repaired mechanically (encryption, actions, annotation flags, image settings, an
// sRGB output intent, XMP identification) and reports what remains. Documents are read
// leniently: what cannot be read counts as absent, and no check fails as a whole.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/preflight/error.hpp"

namespace folium_preflight {

using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::ObjRef;
using folium_cos::object::Object;

// The level a document is checked against or converted to.
enum class Level : std::uint8_t {
  A2b = 0,
  A3b = 1,
};

// "PDF/A-2b" or "PDF/A-3b" (not translated).
std::string_view level_name(Level level);
// The pdfaid:part the level declares: 2 or 3.
unsigned level_part(Level level);

// One way the document falls short of the level.
struct Issue {
  std::string_view clause;                // ISO 19005 clause, such as "6.2.11.4"
  std::string message;                    // the English message: the template filled
  std::string_view template_text;         // the untranslated template, at most one "{}"
  std::optional<std::string> arg;         // what fills the "{}": a page, a subtype, a name
  std::optional<std::size_t> page;        // 0-based; page actions and annotations only
  bool fixable = false;                   // the conversion repairs this kind of issue

  // The template through `translate`, its first "{}" filled with `arg`.
  std::string said(folium_feature::Translate translate) const;

  friend bool operator==(const Issue&, const Issue&) = default;
};

// The issues that keep the document from `level`, in the order of the checks and without
// repeats (same clause, message and page). Empty: nothing was found. Never changes the
// document.
std::vector<Issue> verify(const Document& doc, Level level);

// ---- Readers verification and conversion share ----

// A copy of the catalog: the trailer's Root must be a reference to a dictionary (or a
// stream's dictionary); anything else gives an empty dictionary.
Dict catalog(const Document& doc);
// Every object number the document knows, ascending, with its generation and its object.
std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>> objects(const Document& doc);
// The XMP text of the catalog's Metadata stream (invalid UTF-8 replaced), or nothing.
std::optional<std::string> metadata(const Document& doc);

// Which device colour spaces the objects use, and whether default colour spaces are set.
struct ColourUse {
  bool gray = false;
  bool rgb = false;
  bool cmyk = false;
  bool default_rgb = false;
  bool default_cmyk = false;
  friend bool operator==(const ColourUse&, const ColourUse&) = default;
};
ColourUse uses_device_colour(
    const Document& doc,
    const std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>>& list);

// The profile of the first PDF/A output intent (GTS_PDFA1 with a DestOutputProfile).
struct IntentProfile {
  bool present = false;                     // there is such an intent
  std::optional<std::uint32_t> components;  // known number of colour components
  friend bool operator==(const IntentProfile&, const IntentProfile&) = default;
};
IntentProfile pdfa_intent_profile(const Document& doc);

// Whether an action value is one PDF/A forbids: it resolves to null, or to a dictionary
// whose S names a forbidden action type.
bool forbidden(const Document& doc, const Object& value);

// ---- Conversion ----

// What `convert` did (or would have done), one English line per change, and what keeps the
// converted document from the level.
struct Report {
  std::vector<std::string> changes;
  std::vector<Issue> remaining;
  // The document was converted: nothing remains.
  bool converted() const { return remaining.empty(); }
};

// Converts the document to `level` when the conversion leaves nothing the verifier finds:
// only then does the document change (and declare the level, and need writing whole on
// its next save). Otherwise the document stays as it was and `remaining` says what keeps
// it from the level. Stops with the object layer's error, the document unchanged, when the
// trailer has no catalog reference or the catalog, form or a page object is not a
// dictionary.
std::expected<Report, PreflightError> convert(Document& doc, Level level);

// What the document declares.
struct Declared {
  // pdfaid:part and pdfaid:conformance upper-cased (empty when missing).
  std::optional<std::pair<std::uint8_t, std::string>> pdfa;
  std::optional<std::uint8_t> pdfua;
  // The OutputConditionIdentifier of each output intent, in order ("" when it has none).
  std::vector<std::string> output_conditions;
  friend bool operator==(const Declared&, const Declared&) = default;
};
Declared declared(const Document& doc);

}  // namespace folium_preflight
