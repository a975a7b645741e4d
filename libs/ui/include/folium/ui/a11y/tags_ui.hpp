#pragma once
// The Tags tab: the structure tags of the active document as a tree that can be searched,
// folded and unfolded, and the five text properties of the selected tag with their Save
// and Revert. The listing is made once per document change and shared; drawing lays out
// only the rows in view. The tab hands back at most one edit and one page to show, which
// the inspector carries out after the frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "folium/a11y/tags.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/shared/panel_parts.hpp"

namespace folium_ui::tags_ui {

using folium_a11y::tags::TagInfo;
using folium_cos::object::ObjRef;
using Listing = std::shared_ptr<const std::vector<TagInfo>>;

// The five properties being edited, in the order of `TagProperty`.
struct Draft {
  std::string tag_type;
  std::string title;
  std::string actual_text;
  std::string alt;
  std::string lang;

  static Draft from_tag(const TagInfo& tag);
  // One SetTagProperty per property that differs from the tag (an empty text removes the
  // property, the type included), several wrapped in one batch; none when nothing differs.
  // Texts are compared byte for byte, untrimmed.
  std::optional<folium_engine::Edit> edit(const TagInfo& tag) const;
  // The same, for only the properties the user changed from `base` (what the draft was made
  // from): a property the user left alone is never written, whatever the tag now holds.
  std::optional<folium_engine::Edit> edit(const TagInfo& tag, const Draft& base) const;
  // The draft made anew from `fresh` (the tag as it is now) where it still holds `base`, its
  // user's changes kept.
  Draft rebased(const Draft& base, const Draft& fresh) const;
  friend bool operator==(const Draft&, const Draft&) = default;

 private:
  std::optional<folium_engine::Edit> edit(const TagInfo& tag, const Draft& base, bool every) const;
};

// The tab's state for the window: the document it belongs to, the search, the selection,
// the folded tags and the draft, and the listing kept for one document state.
struct State {
  std::optional<folium_engine::DocId> doc;
  std::string query;
  Draft draft;
  // The tag's properties the draft was made from, so that what the user changed is told
  // from what the document changed since (the alternate-text dialog, an undo).
  Draft base;
  std::set<ObjRef> collapsed;
  std::optional<ObjRef> selected;
  // The selected row is to be scrolled into view in the next frame (a tag chosen from
  // outside the tab).
  bool reveal = false;

  // The kept listing when it was made for this document at its current change counter;
  // otherwise the document's tags listed again and kept.
  Listing tags(const folium_engine::Document& document);
  // The draft and its base made from `tag`, as when it is chosen or its changes reverted.
  void start_draft(const TagInfo& tag);

  // The rows last worked out and what they were worked out from, so that a frame whose
  // listing, search and folding are those of the last one does not walk every tag again.
  struct Shown {
    const std::vector<TagInfo>* listing = nullptr;
    std::size_t size = 0;
    std::string query;
    std::set<ObjRef> collapsed;
    std::vector<std::size_t> rows;
  };
  std::optional<Shown> shown;

 private:
  std::optional<folium_engine::DocId> listed_doc_;
  std::uint64_t listed_generation_ = 0;
  Listing listed_;
};

// The indices into `tags` of the rows to show. Without a query: every tag except the
// descendants of a collapsed one. With one: the tags whose type or title contains the
// lower-cased query, each with its ancestors (at most 256 of them), in listing order.
std::vector<std::size_t> rows(const std::vector<TagInfo>& tags, std::string_view query,
                              const std::set<ObjRef>& collapsed);

// How far a row at `depth` is indented: 12 points a level, 8 levels at most.
float indent(std::size_t depth);

// What the checker's "select this tag" did: the tag selected with its draft made from it (or,
// when it is the tag being edited, kept), the search emptied and the folding kept for the
// same document; or nothing, while another tag's draft holds unsaved changes or when the
// tag is not listed.
enum class Selected : std::uint8_t {
  Done,     // the Tags tab is to be shown
  Unsaved,  // another tag's changes are unsaved: nothing changed
  Missing,  // the tag is not in the listing: nothing changed
};
Selected select(State& state, folium_engine::DocId doc, const std::vector<TagInfo>& tags,
                ObjRef tag);

// The label above a text field as wide as the column, bound to `text` with no length limit
// and named by the label in the registry; the multi-line form shows two rows.
void field(panels::Column& col, std::string_view label, std::string& text, bool multi_line);

// What the tab asks of the inspector after its frame.
struct TabOut {
  std::optional<folium_engine::Edit> edit;
  std::optional<std::size_t> page;
};
// Draws the tab for `doc` over its listing; `editable` says whether the document's
// permissions let its contents be changed.
TabOut tab(panels::Column& col, const theme::Tokens& tokens, State& state,
           folium_engine::DocId doc, const std::vector<TagInfo>& tags, bool editable);

// Whether the document may have its tags changed: not encrypted, unlocked, or allowed to
// modify its contents.
bool may_modify(const folium_engine::Document& document);

}  // namespace folium_ui::tags_ui
