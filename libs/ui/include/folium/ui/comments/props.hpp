#pragma once
// The properties dialog of one comment: its look (icon, colour, fill, opacity, thickness,
// line endings), its author and subject, its review history and its Locked flag, edited
// in a draft and applied on OK as one undo step; and the copy of a comment's look into
// the stored style of the tool that makes such comments.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/annot/edit.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/quick_tool.hpp"
#include "folium/ui/forward.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::comment_props {

// The open dialog's state. `initial` is the comment as it was read, `edited` what the
// controls made of it (a border width outside the slider's range shows clamped). The
// comment is addressed by its document, page and index and known by its object: when OK
// is pressed in another document's tab, or the comment at that place is no longer that
// one, nothing is changed.
struct PropsDraft {
  folium_annot::Props initial;
  folium_annot::Props edited;
  folium_engine::DocId doc{};
  std::size_t page = 0;
  std::size_t index = 0;
  std::optional<folium_cos::object::ObjRef> object;
  std::uint8_t tab = 0;  // 0 Appearance, 1 General, 2 Review History
  friend bool operator==(const PropsDraft&, const PropsDraft&) = default;
};

// The thickness slider's range.
inline constexpr double kMinWidth = 0.5;
inline constexpr double kMaxWidth = 12.0;

// A draft over properties just read: both sides hold them, the edited width clamped into
// the slider's range.
PropsDraft draft_of(const folium_annot::Props& props, std::size_t page, std::size_t index,
                    std::optional<folium_cos::object::ObjRef> object);

// The edits OK makes of a draft, in order: an unlock first, then the look (only for a
// comment whose appearance can be rebuilt), the author, subject and icon, and a lock last.
std::vector<folium_engine::Edit> changes(const PropsDraft& draft);
// The one step OK applies: nothing without a change, the edit itself for one, and a
// batch "Change comment properties" for more.
std::optional<folium_engine::Edit> confirmation(const PropsDraft& draft);

// The translated label of a line ending ("Open arrow", ...); "None" outside 1 to 9.
std::string ending_label(folium_annot::LineEnding ending);

// One review-history entry: the state (English), the author and the readable date.
struct HistoryEntry {
  std::string state;
  std::string author;
  std::string date;
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};
// The review states and checkmarks answering the comment at (page, index), in list order;
// none for a comment without a unique name or one that is itself a reply.
std::vector<HistoryEntry> review_history(
    const std::vector<folium_render::inspect::Annotation>& annotations, std::size_t page,
    std::size_t index);
// "Accepted — Ana  12/19/2026": the state translated, an em dash between spaces, the
// author, two spaces and the date.
std::string history_line(const HistoryEntry& entry);

// Copies a comment's look into `tool`'s stored style: its colour and width when it has
// them, its opacity always, and its fill (or no fill) for a closed shape of a fill tool.
void copy_look(comments::CommentPrefs& prefs, canvas::CommentTool tool,
               const folium_annot::Props& props);

}  // namespace folium_ui::comment_props
