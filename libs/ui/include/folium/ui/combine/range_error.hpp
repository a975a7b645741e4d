#pragma once
// Why a file's page range on the combine workspace gives no pages, said through the table
// below in the user's language whenever it is drawn.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "folium/feature/common.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/print/error.hpp"

namespace folium_ui::combine_ui {

// Why a file's page range gives no pages: it names none, or the page selection refused it.
enum class RangeErrorKind : std::uint8_t { NoPages, Selection };

// A wrapped error's template is the wrapped error said alone: its words are its own.
inline constexpr folium_feature::Templates<RangeErrorKind, 2> kRangeTemplates{{
    {RangeErrorKind::NoPages, "No pages selected"},
    folium_feature::carried_row(RangeErrorKind::Selection),
}};
static_assert(folium_feature::in_kind_order(kRangeTemplates));

class RangeError {
 public:
  using Kind = RangeErrorKind;
  static constexpr const auto& templates = kRangeTemplates;

  static RangeError no_pages() { return RangeError(std::nullopt); }
  static RangeError selection(folium_print::PrintError error) { return RangeError(std::move(error)); }

  Kind kind() const { return selection_ ? Kind::Selection : Kind::NoPages; }
  folium_feature::Args args(folium_feature::Translate translate) const {
    if (!selection_) return {};
    return {{"error", folium_feature::say(*selection_, translate)}};
  }
  std::string message() const { return folium_feature::say(*this); }
  friend bool operator==(const RangeError&, const RangeError&) = default;

 private:
  explicit RangeError(std::optional<folium_print::PrintError> selection)
      : selection_(std::move(selection)) {}
  std::optional<folium_print::PrintError> selection_;
};

}  // namespace folium_ui::combine_ui
