#pragma once
// Why bytes could not become a tab: the reader's refusal, the creating library's or the
// session's failure to make a PDF of them, or the opener's own few. A lower layer's error is
// kept whole and said through its own template; the opener's kinds have theirs below.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "folium/create/create.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/render/inspect/open_error.hpp"

namespace folium_ui {

enum class OpenFailureKind : std::uint8_t {
  Read,
  Made,
  Picture,
  NotShown,
  NewNotShown,
  PictureTooLarge,
};

// A wrapped error's template is the wrapped error said alone: its words are its own.
inline constexpr folium_feature::Templates<OpenFailureKind, 6> kOpenFailureTemplates{{
    {OpenFailureKind::Read, "{error}"},
    {OpenFailureKind::Made, "{error}"},
    {OpenFailureKind::Picture, "{error}"},
    {OpenFailureKind::NotShown, "the document could not be opened"},
    {OpenFailureKind::NewNotShown, "the new document could not be opened"},
    {OpenFailureKind::PictureTooLarge, "number too large to fit in target type"},
}};
static_assert(folium_feature::in_kind_order(kOpenFailureTemplates));

class OpenFailure {
 public:
  using Kind = OpenFailureKind;
  static constexpr const auto& templates = kOpenFailureTemplates;

  // One of the opener's own kinds, from NotShown on.
  struct Own {
    Kind kind = Kind::NotShown;
    friend bool operator==(const Own&, const Own&) = default;
  };
  using Value = std::variant<Own, folium_render::OpenError, folium_engine::EditError,
                             folium_create::CreateError>;

  static OpenFailure of(Kind kind) { return OpenFailure(Own{kind}); }
  template <class T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, OpenFailure>)OpenFailure(T&& value)
      : value_(std::forward<T>(value)) {}  // NOLINT(google-explicit-constructor)

  const Value& value() const { return value_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }

  Kind kind() const {
    switch (value_.index()) {
      case 1: return Kind::Read;
      case 2: return Kind::Made;
      case 3: return Kind::Picture;
      default: return std::get<Own>(value_).kind;
    }
  }
  folium_feature::Args args(folium_feature::Translate translate) const {
    return std::visit(
        [&](const auto& error) -> folium_feature::Args {
          if constexpr (std::is_same_v<std::remove_cvref_t<decltype(error)>, Own>)
            return {};
          else
            return {{"error", folium_feature::say(error, translate)}};
        },
        value_);
  }
  std::string message() const { return folium_feature::say(*this); }

  friend bool operator==(const OpenFailure&, const OpenFailure&) = default;

 private:
  Value value_;
};

}  // namespace folium_ui
