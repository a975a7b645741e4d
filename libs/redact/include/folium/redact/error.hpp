#pragma once
// The one error of the redaction library: a kind and its values, said through the table
// below. A page is named as users count pages, from 1; an error of the editing, forms or
// object layer is carried whole and said by its own words.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "folium/cos/error.hpp"
#include "folium/edit/error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/forms/error.hpp"

namespace folium_redact {

enum class RedactErrorKind : std::uint8_t {
  NoMarks,
  Unreadable,
  Unverified,
  Message,
  VerticalText,
  Edit,
  Form,
  Cos,
};

// A wrapped error's template is the wrapped error said alone: its words are its own.
inline constexpr folium_feature::Templates<RedactErrorKind, 8> kRedactTemplates{{
    {RedactErrorKind::NoMarks, "there are no redaction marks to apply"},
    {RedactErrorKind::Unreadable,
     "page {page} has content that can't be read, so it can't be redacted safely"},
    {RedactErrorKind::Unverified,
     "redaction could not be verified: {count} item(s) were still found under the marks, so "
     "nothing was changed"},
    folium_feature::message_row(RedactErrorKind::Message),
    {RedactErrorKind::VerticalText,
     "page {page} has vertical-writing text under a redaction mark, which Folium cannot remove "
     "yet, so nothing was changed"},
    folium_feature::carried_row(RedactErrorKind::Edit),
    folium_feature::carried_row(RedactErrorKind::Form),
    folium_feature::carried_row(RedactErrorKind::Cos),
}};
static_assert(folium_feature::in_kind_order(kRedactTemplates));

class RedactError
    : public folium_feature::ErrorBase<RedactError, RedactErrorKind, kRedactTemplates> {
 public:
  static RedactError no_marks() { return of(Kind::NoMarks); }
  // `page` from 1.
  static RedactError unreadable(std::uint64_t page) { return numbered(Kind::Unreadable, page); }
  static RedactError unverified(std::uint64_t count) { return numbered(Kind::Unverified, count); }
  static RedactError vertical_text(std::uint64_t page) {
    return numbered(Kind::VerticalText, page);
  }
  // A refusal said by a reason the library composed (an English sentence of its own).
  static RedactError refused(std::string reason) {
    return with(Kind::Message, &RedactError::text_, std::move(reason));
  }
  static RedactError edit(folium_edit::EditError error) {
    return with(Kind::Edit, &RedactError::edit_, std::move(error));
  }
  static RedactError form(folium_forms::FormError error) {
    return with(Kind::Form, &RedactError::form_, std::move(error));
  }
  static RedactError cos(folium_cos::CosError error) {
    return with(Kind::Cos, &RedactError::cos_, std::move(error));
  }

  std::uint64_t number() const { return number_; }
  const std::string& text() const { return text_; }
  const std::optional<folium_edit::EditError>& edit_error() const { return edit_; }
  const std::optional<folium_forms::FormError>& form_error() const { return form_; }
  const std::optional<folium_cos::CosError>& cos_error() const { return cos_; }

  // The named values of the kind's template; a wrapped error is said through `translate`
  // by its own kind; a composed reason is shown whole: the library writes it and quotes at
  // most one character of the document in it, so it is never long.
  folium_feature::Args args(folium_feature::Translate translate) const {
    switch (kind()) {
      case Kind::NoMarks:
        return {};
      case Kind::Unreadable:
      case Kind::VerticalText:
        return {{"page", folium_feature::number(number_)}};
      case Kind::Unverified:
        return {{"count", folium_feature::number(number_)}};
      case Kind::Message:
        return {{"reason", text_}};
      case Kind::Edit:
        return {{"error", folium_feature::said(edit_, translate)}};
      case Kind::Form:
        return {{"error", folium_feature::said(form_, translate)}};
      case Kind::Cos:
        return {{"error", folium_feature::said(cos_, translate)}};
    }
    return {};
  }

  friend bool operator==(const RedactError&, const RedactError&) = default;

 private:
  static RedactError numbered(Kind kind, std::uint64_t n) {
    return with(kind, &RedactError::number_, n);
  }

  std::uint64_t number_ = 0;
  std::string text_;
  std::optional<folium_edit::EditError> edit_;
  std::optional<folium_forms::FormError> form_;
  std::optional<folium_cos::CosError> cos_;
};

}  // namespace folium_redact
