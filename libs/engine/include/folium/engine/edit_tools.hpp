#pragma once
// Document tool edits: tags and alternate text, PDF/A, redaction, hidden information and
// flattening.
// Each edit type names its traits, the one place the session learns how to route it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "folium/engine/edit_family.hpp"
#include "folium/engine/edit_traits.hpp"
#include "folium/engine/edit_values.hpp"
#include "folium/redact/redact.hpp"

namespace folium_engine::edits {

// The traits the document tool edits share, one set per way of routing them; each is a
// change of the document refreshed whole, filed under its tool's errors.
inline constexpr EditTraits TAG_CHANGE{
    .scope = Scope::Full, .errors = ErrorFamily::Accessibility, .need = Need::Modify};
inline constexpr EditTraits CONVERSION{.scope = Scope::Full,
                                       .errors = ErrorFamily::Preflight,
                                       .need = Need::Modify,
                                       .removes = true};
inline constexpr EditTraits REDACTION{
    .scope = Scope::Full, .errors = ErrorFamily::Redact, .need = Need::Modify};
inline constexpr EditTraits REMOVAL{.scope = Scope::Full,
                                    .errors = ErrorFamily::Redact,
                                    .need = Need::Modify,
                                    .removes = true};
inline constexpr EditTraits FLATTENING{
    .scope = Scope::Full, .errors = ErrorFamily::Editing, .need = Need::Modify};

struct SetAltText {
  static constexpr EditTraits traits = TAG_CHANGE;
  std::uint32_t element = 0;        // structure element object number
  std::optional<std::string> text;  // absent removes it
  friend bool operator==(const SetAltText&, const SetAltText&) = default;
};
struct SetTagProperty {
  static constexpr EditTraits traits = TAG_CHANGE;
  folium_cos::object::ObjRef element;
  std::uint8_t property = 0;         // 0 S, 1 T, 2 ActualText, 3 Alt, 4 Lang
  std::optional<std::string> value;  // absent removes it (S always needs one)
  friend bool operator==(const SetTagProperty&, const SetTagProperty&) = default;
};
struct MoveTag {
  static constexpr EditTraits traits = TAG_CHANGE;
  folium_cos::object::ObjRef element;
  folium_cos::object::ObjRef sibling;  // under the same parent
  bool after = false;                  // clear: just before the sibling
  friend bool operator==(const MoveTag&, const MoveTag&) = default;
};
struct MarkDecorative {
  static constexpr EditTraits traits = TAG_CHANGE;
  std::uint32_t element = 0;
  friend bool operator==(const MarkDecorative&, const MarkDecorative&) = default;
};
struct ConvertPdfA {
  static constexpr EditTraits traits = CONVERSION;
  bool pdfa3 = false;  // set: PDF/A-3b; clear: PDF/A-2b
  friend bool operator==(const ConvertPdfA&, const ConvertPdfA&) = default;
};
struct ApplyRedactions {
  static constexpr EditTraits traits = REMOVAL;
  std::optional<Pages> pages;  // absent: all
  friend bool operator==(const ApplyRedactions&, const ApplyRedactions&) = default;
};
struct ClearRedactionMarks {
  static constexpr EditTraits traits = REDACTION;
  friend bool operator==(const ClearRedactionMarks&, const ClearRedactionMarks&) = default;
};
struct RemoveHidden {
  static constexpr EditTraits traits = REMOVAL;
  std::vector<folium_redact::sanitize::Hidden> kinds;
  friend bool operator==(const RemoveHidden&, const RemoveHidden&) = default;
};
struct Sanitize {
  static constexpr EditTraits traits = REMOVAL;
  friend bool operator==(const Sanitize&, const Sanitize&) = default;
};
struct Flatten {
  static constexpr EditTraits traits = FLATTENING;
  bool comments = true;
  bool fields = true;
  friend bool operator==(const Flatten&, const Flatten&) = default;
};
struct FlattenFillSign {
  static constexpr EditTraits traits = FLATTENING;
  friend bool operator==(const FlattenFillSign&, const FlattenFillSign&) = default;
};

// The family's edits, copied, moved, destroyed and compared by code compiled once, in the
// family's own source file.
struct ToolEdit : Family<std::variant<SetAltText, SetTagProperty, MoveTag, MarkDecorative,
                                      ConvertPdfA, ApplyRedactions, ClearRedactionMarks,
                                      RemoveHidden, Sanitize, Flatten, FlattenFillSign>> {
  using Family::Family;
};

}  // namespace folium_engine::edits
