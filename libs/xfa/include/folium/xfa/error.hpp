#pragma once
// The one error of the XFA forms library: an operation not built yet, the object layer's
// error carried whole, a document that is not an XFA form, a template that could not be
// read, or a refusal of its own. A refusal is a reason of the table below with its named
// values, never a finished sentence, so that the screens say it in the user's language.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/error.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_xfa {

enum class XfaErrorKind : std::uint8_t {
  NotBuilt,  // an operation whose code is not written yet
  Cos,       // the object layer's error, said by its own words
  NotXfa,
  Template,  // the template could not be read, for a reason below
  Message,   // a refusal said by its reason alone
};

inline constexpr folium_feature::Templates<XfaErrorKind, 5> kXfaTemplates{{
    {XfaErrorKind::NotBuilt, "{what} is not built yet"},
    {XfaErrorKind::Cos, "{error}"},
    {XfaErrorKind::NotXfa, "the document is not an XFA form"},
    {XfaErrorKind::Template, "the XFA template could not be read: {reason}"},
    {XfaErrorKind::Message, "{text}"},
}};
static_assert(folium_feature::in_kind_order(kXfaTemplates));

// Why the packets or a template were refused; the XML reader's own reasons come last.
enum class XfaReasonKind : std::uint8_t {
  PacketsTooLarge,
  PacketsHoldNoTemplate,
  TooDeep,      // depth, limit
  TemplateXml,  // the XML reader's reason, within
  NoTemplateElement,
  NoRootSubform,
  XmlDoctype,        // at
  XmlTooManyNodes,   // limit
  XmlCutOff,         // at
  XmlMalformed,      // at
  XmlMismatchedEnd,  // at
  XmlUnclosed,       // at
  XmlReference,      // at
  XmlNoElement,
  XmlOutsideRoot,  // at
};

inline constexpr folium_feature::Templates<XfaReasonKind, 15> kXfaReasonTemplates{{
    {XfaReasonKind::PacketsTooLarge, "the XFA packets are larger than 64 MB"},
    {XfaReasonKind::PacketsHoldNoTemplate, "the XFA packets hold no template"},
    {XfaReasonKind::TooDeep,
     "the template nests XML elements {depth} deep, past the {limit} the reader accepts"},
    {XfaReasonKind::TemplateXml, "template XML: {error}"},
    {XfaReasonKind::NoTemplateElement, "no <template> element"},
    {XfaReasonKind::NoRootSubform, "the template has no root subform"},
    {XfaReasonKind::XmlDoctype, "a document type declaration is not accepted (byte {at})"},
    {XfaReasonKind::XmlTooManyNodes, "the XML holds more than {limit} nodes"},
    {XfaReasonKind::XmlCutOff, "the XML ends inside the markup that begins at byte {at}"},
    {XfaReasonKind::XmlMalformed, "malformed markup at byte {at}"},
    {XfaReasonKind::XmlMismatchedEnd, "the end tag at byte {at} does not match its element"},
    {XfaReasonKind::XmlUnclosed, "the element at byte {at} is never closed"},
    {XfaReasonKind::XmlReference, "an unknown or malformed reference at byte {at}"},
    {XfaReasonKind::XmlNoElement, "the XML holds no element"},
    {XfaReasonKind::XmlOutsideRoot, "text outside any element at byte {at}"},
}};
static_assert(folium_feature::in_kind_order(kXfaReasonTemplates));

// A reason with its named values (numbers, or text taken from the document and bounded
// when said) and, for a reason that wraps another, that one.
class XfaReason : public folium_feature::ErrorBase<XfaReason, XfaReasonKind, kXfaReasonTemplates> {
 public:
  static XfaReason with(Kind kind, std::vector<std::pair<std::string, std::string>> values,
                        std::optional<XfaReason> within = std::nullopt) {
    XfaReason r = of(kind);
    r.values_ = std::move(values);
    if (within) r.within_.push_back(std::move(*within));
    return r;
  }
  const std::vector<std::pair<std::string, std::string>>& values() const { return values_; }
  const XfaReason* within() const { return within_.empty() ? nullptr : &within_.front(); }

  folium_feature::Args args(folium_feature::Translate translate) const {
    folium_feature::Args out;
    for (const auto& [name, value] : values_) out.push_back({name, folium_feature::data(value)});
    if (!within_.empty()) out.push_back({"error", folium_feature::say(within_.front(), translate)});
    return out;
  }
  friend bool operator==(const XfaReason&, const XfaReason&) = default;

 private:
  std::vector<std::pair<std::string, std::string>> values_;
  std::vector<XfaReason> within_;  // at most one
};

class XfaError : public folium_feature::ErrorBase<XfaError, XfaErrorKind, kXfaTemplates> {
 public:
  // An operation not written yet, named by the library's English phrase.
  static XfaError not_built(std::string operation) {
    XfaError e = of(Kind::NotBuilt);
    e.operation_ = std::move(operation);
    return e;
  }
  static XfaError cos(folium_cos::CosError error) {
    XfaError e = of(Kind::Cos);
    e.cos_ = std::move(error);
    return e;
  }
  static XfaError not_xfa() { return of(Kind::NotXfa); }
  static XfaError bad_template(XfaReason reason) {
    XfaError e = of(Kind::Template);
    e.reason_ = std::move(reason);
    return e;
  }
  static XfaError refused(XfaReason reason) {
    XfaError e = of(Kind::Message);
    e.reason_ = std::move(reason);
    return e;
  }

  const std::string& operation() const { return operation_; }
  const folium_cos::CosError* cos_error() const { return cos_ ? &*cos_ : nullptr; }
  const XfaReason* reason() const { return reason_ ? &*reason_ : nullptr; }

  folium_feature::Args args(folium_feature::Translate translate) const {
    switch (kind()) {
      case Kind::NotBuilt:
        return {{"what", std::string(translate(operation_))}};
      case Kind::Cos:
        return cos_ ? folium_feature::Args{{"error", folium_feature::say(*cos_, translate)}}
                    : folium_feature::Args{};
      case Kind::NotXfa:
        return {};
      case Kind::Template:
        return {{"reason", reason_ ? folium_feature::say(*reason_, translate) : std::string()}};
      case Kind::Message:
        return {{"text", reason_ ? folium_feature::say(*reason_, translate) : std::string()}};
    }
    return {};
  }
  friend bool operator==(const XfaError&, const XfaError&) = default;

 private:
  std::string operation_;
  std::optional<folium_cos::CosError> cos_;
  std::optional<XfaReason> reason_;
};

}  // namespace folium_xfa
