#pragma once
// Comparing two open documents: the older version's candidates, the state a comparison
// leaves, the marks it paints on the newer version's pages, the text of a difference's row,
// and the Compare tab's pieces (the legend, the actions, the rows) with what the user asked
// of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/compare/compare.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/queries.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/shared/panel_parts.hpp"

namespace folium_ui::compare_ui {

// What the last comparison found, for the newer document it was made on.
struct CompareState {
  folium_compare::Comparison comparison;
  std::vector<folium_engine::VisualDifference> visual;
  folium_engine::DocId old_doc;
  folium_engine::DocId new_doc;
  std::optional<std::size_t> selected;  // the difference the user picked in the tab
};

// An open document that may be the older version, as the dialog lists it.
struct Candidate {
  folium_engine::DocId id;
  std::string name;
  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// The older version after the candidates changed: the one chosen while it is still listed,
// else the first, else none.
std::optional<folium_engine::DocId> keep_choice(std::optional<folium_engine::DocId> chosen,
                                                std::span<const Candidate> candidates);

// The colour a kind of difference is marked in (opaque RGB), and the visual regions'.
std::array<std::uint8_t, 3> kind_colour(folium_compare::ChangeKind kind);
inline constexpr std::array<std::uint8_t, 3> kVisualColour{240, 140, 26};
// The kind's name as the tab shows it, untranslated.
std::string_view kind_name(folium_compare::ChangeKind kind);

// The marks of a comparison on the newer version: every rectangle of every change in change
// order in its kind's colour, then each visual region no text mark on its page overlaps
// (edges touching count) in orange.
std::vector<canvas::CompareMark> marks_of(
    const folium_compare::Comparison& comparison,
    std::span<const folium_engine::VisualDifference> visual);

// The row text of a change: + "new", − "old", or "old" → "new".
std::string row_text(const folium_compare::Change& change);

// The most rows the tab lists.
inline constexpr std::size_t kMaxRows = 2000;

// What the user asked of the Compare tab, carried out after the frame.
struct CompareAction {
  enum class Kind : std::uint8_t { Select, MarkDifferences, Report, Close };
  Kind kind = Kind::Select;
  std::size_t index = 0;  // the row, for Select
  friend bool operator==(const CompareAction&, const CompareAction&) = default;
};

// The tab's body for `state` (none: no comparison) shown over the view of `shown`: the hint
// when the comparison is another document's, "No differences in the text." when it found
// none, then the legend, the actions, and a row per difference, those in what the pages show
// after the words' (numbered after them). The last choice made.
std::optional<CompareAction> panel(panels::Column& col, const theme::Tokens& tokens,
                                   const std::optional<CompareState>& state,
                                   folium_engine::DocId shown);

}  // namespace folium_ui::compare_ui
