#pragma once
// Why one picked file was not made searchable: it could not be opened, edited or written
// (the lower layer's error kept whole), or the recognition itself failed. Said in the
// interface language the files job was given.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "folium/engine/edit_error.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/ui/atomic_write.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui::ocr_ui {

enum class FileErrorKind : std::uint8_t {
  Opening,
  Editing,
  Writing,
  NotRead,
  Threw,  // `detail`: what the recognition threw, as it said it
  Failed,
};

// A wrapped error's template is the wrapped error said alone: its words are its own.
inline constexpr folium_feature::Templates<FileErrorKind, 6> kFileErrorTemplates{{
    {FileErrorKind::Opening, "{error}"},
    {FileErrorKind::Editing, "{error}"},
    {FileErrorKind::Writing, "{error}"},
    {FileErrorKind::NotRead, "the document could not be read"},
    {FileErrorKind::Threw, "{detail}"},
    {FileErrorKind::Failed, "text recognition failed"},
}};
static_assert(folium_feature::in_kind_order(kFileErrorTemplates));

class FileError {
 public:
  using Kind = FileErrorKind;
  static constexpr const auto& templates = kFileErrorTemplates;

  // One of the kinds from NotRead on; `detail` only for Threw.
  struct Own {
    Kind kind = Kind::Failed;
    std::string detail;
    friend bool operator==(const Own&, const Own&) = default;
  };
  using Value = std::variant<Own, folium_render::OpenError, folium_engine::EditError, editing::IoError>;

  static FileError of(Kind kind) { return FileError(Own{kind, {}}); }
  static FileError threw(std::string what) { return FileError(Own{Kind::Threw, std::move(what)}); }
  template <class T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, FileError>)FileError(T&& value)
      : value_(std::forward<T>(value)) {}  // NOLINT(google-explicit-constructor)

  Kind kind() const {
    switch (value_.index()) {
      case 1: return Kind::Opening;
      case 2: return Kind::Editing;
      case 3: return Kind::Writing;
      default: return std::get<Own>(value_).kind;
    }
  }
  folium_feature::Args args(folium_feature::Translate translate) const {
    if (const auto* own = std::get_if<Own>(&value_)) {
      if (own->kind != Kind::Threw) return {};
      return {{"detail", folium_feature::data(own->detail)}};
    }
    if (const auto* io = std::get_if<editing::IoError>(&value_)) return {{"error", io_reason(*io, translate)}};
    return std::visit(
        [&](const auto& error) -> folium_feature::Args {
          if constexpr (folium_feature::Shaped<std::remove_cvref_t<decltype(error)>>)
            return {{"error", folium_feature::say(error, translate)}};
          else
            return {};
        },
        value_);
  }
  std::string message() const { return folium_feature::say(*this); }

  friend bool operator==(const FileError&, const FileError&) = default;

 private:
  // The system's reason by its number through `translate` where the writer kept the
  // system's own words, else the writer's words as data.
  static std::string io_reason(const editing::IoError& error, folium_feature::Translate translate) {
    return i18n::system_reason(error.code, error.text, translate);
  }

  Value value_;
};

}  // namespace folium_ui::ocr_ui
