#pragma once
// The inspector's Comments tab: the list of the document's comments with its search box,
// its "Add a comment" box, group headers and cards, the header's sort and filter menus,
// the card with its replies, editor and reply box, the card's menu, and the kind names and
// round badge they share.
//
// Everything the list shows is derived from the document's summary once per document
// generation and once per (search, filters, order), not in every frame: a document of ten
// thousand comments draws only the cards in sight from a list kept between frames.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::comments_panel {

using folium_render::inspect::Annotation;
using folium_render::inspect::DocInfo;
using folium_render::inspect::PageInfo;
using comments::CommentView;
using Sort = CommentView::Sort;
using Colour3 = std::array<float, 3>;
using CommentId = std::pair<std::uint64_t, std::uint64_t>;

// ---- Kinds, keys and the badge ----

// The English name of a subtype ("Text" is "Note"); any other subtype is its own name.
std::string_view subtype_label(std::string_view subtype);
// The English kind of a comment: its intent first (typewriter, callout, cloud), else its
// subtype's name.
std::string_view kind_label(const Annotation& a);
// The icon of a comment's kind on its card.
std::string_view kind_icon(std::string_view subtype);
// Each channel clamped, times 255, truncated, as two upper-case hexadecimal digits, red,
// green, blue ("FFD100"); empty without a colour.
std::string colour_key(const std::optional<Colour3>& colour);
// Each channel clamped, times 255, rounded: the colour a comment is drawn in.
theme::Color opaque(const Colour3& colour);
// The icon's tint on a badge: in the light theme a bright tint (luminance above 150) is
// darkened to 0.55 of each channel so that it stays visible on the grey disc.
theme::Color badge_tint(theme::Color tint, bool dark);
// A reply author's initials: the first character of the first two words, upper-cased;
// "?" when the author has no word.
std::string initials(const std::optional<std::string>& author);
// The review status chip's icon and colour; none for "None" and unknown names.
struct Chip {
  std::string_view icon;
  theme::Color colour;
};
std::optional<Chip> status_chip(const std::optional<std::string>& status);
// The name of the palette colour within 0.02 of `colour` on every channel, if any.
std::optional<std::string_view> palette_name(const Colour3& colour);

// The round badge at the front of a card or a reply: a 26-point area, a grey disc of
// radius 12, then the icon at 13 points in `tint` (see `badge_tint`) and the initials.
void avatar(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, theme::Color text, bool dark,
            std::optional<std::string_view> icon, std::optional<std::string_view> initials,
            theme::Color tint);

// ---- Search, threads and the list ----

// Whether the comment's author, text or English kind contains `query`, all case-folded.
bool matches(const Annotation& a, std::string_view query);

// What the replies of one top-level comment say.
struct Thread {
  std::vector<std::size_t> replies;       // positions in the record list, document order
  std::vector<std::size_t> text_replies;  // those without a state
  std::optional<std::string> status;      // the latest review state
  bool checked = false;                   // the latest "Marked" or "Unmarked"
  friend bool operator==(const Thread&, const Thread&) = default;
};

// What decides which comments are listed, and in which order.
struct Query {
  std::optional<std::string> query;  // as typed; none when blank
  Sort sort = Sort::Page;
  std::vector<std::string> hidden_types, hidden_authors, hidden_statuses, hidden_colors,
      hidden_checks;
  static Query of(const CommentView& view);
  friend bool operator==(const Query&, const Query&) = default;
};

// One listed comment: its record, its thread and whether it starts a group.
struct Row {
  std::size_t record = 0;
  Thread thread;
  bool starts_group = false;
  friend bool operator==(const Row&, const Row&) = default;
};
struct Listing {
  bool no_records = true;
  std::vector<Row> rows;
  // The top-level comments of each page, filtered or not.
  std::vector<std::size_t> page_counts;
  friend bool operator==(const Listing&, const Listing&) = default;
};
// The listing of `records` for `query`, built from nothing.
Listing build_listing(const std::vector<Annotation>& records, std::size_t pages,
                      const Query& query);

// The header's filter rows: kind labels and authors ("" for none) sorted byte-wise
// without duplicates, and colour keys with the first such colour in document order.
struct FilterLists {
  std::vector<std::string> types;
  std::vector<std::string> authors;
  std::vector<std::pair<std::string, std::optional<Colour3>>> colours;
  friend bool operator==(const FilterLists&, const FilterLists&) = default;
};
FilterLists filter_lists(const std::vector<Annotation>& records);

// The listing and filter rows of one document, kept until its generation, its records
// or the query change. `builds` counts the listings built.
class ListCache {
 public:
  ListCache();
  ~ListCache();
  ListCache(ListCache&&) noexcept;
  ListCache& operator=(ListCache&&) noexcept;
  const Listing& listing(std::uint64_t doc, std::uint64_t generation,
                         const std::vector<Annotation>& records, std::size_t pages,
                         const Query& query);
  const FilterLists& filters(std::uint64_t doc, std::uint64_t generation,
                             const std::vector<Annotation>& records);
  std::uint64_t builds() const;
  // The height each card had when last drawn, by (page, index): cards out of sight are
  // stepped over by it.
  std::unordered_map<std::uint64_t, float> heights;
  // The cards, by (page, index), whose menu is open: they are drawn wherever they are, and
  // the others out of sight are stepped over without looking up their menu's state.
  std::unordered_set<std::uint64_t> menus_open;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Where the "Add a comment" box puts its note: 44 points in from the right and 24 down
// from the top of the page as displayed, in user space.
std::pair<double, double> note_position(const PageInfo& page);

// ---- Drawing ----

// A navigation request of the list: show `rect` on `page`.
struct Reveal {
  std::uint64_t page = 0;
  std::array<float, 4> rect{};
  friend bool operator==(const Reveal&, const Reveal&) = default;
};

// The list's place in its scroll area: the offset it may move to centre the selected
// card, and the visible height.
struct Scroll {
  float* offset = nullptr;
  float visible = 0;
};

// What one frame of the list asks of its caller: the last edit made in it, the comment
// to show on its page, and a text to put on the clipboard.
struct ListOutcome {
  std::optional<folium_engine::Edit> edit;
  std::optional<Reveal> nav;
  std::optional<std::string> copy;
};

// The tab body for one frame, from `y` down in `ui` (`y` moves past it). `generation` is
// the document's, so that the list is rebuilt only after a change; `tools` is the tab's
// record of the comment tools, which keeps the list's boxes, order and filters.
ListOutcome show(loom_ui::gui::Ui& ui, float& y, const theme::Tokens& tokens,
                 const DocInfo& info, std::uint64_t generation, canvas::DocView& view,
                 CommentView& tools, const comments::CommentPrefs& prefs, bool can_annotate,
                 Scroll scroll = {});

// The header's "More options" and "Filter comments" buttons laid out leftwards from
// `right` on the row centred at `cy`, and their menus; gives the command chosen this
// frame. `right` moves past what it drew.
std::optional<std::string> header_controls(loom_ui::gui::Ui& ui, float& right, float cy,
                                           const std::vector<Annotation>& records,
                                           std::uint64_t generation, canvas::DocView& view,
                                           CommentView& tools, bool hidden);

// The entries of the card menu, in order, for tests and the drawing alike.
struct MenuEntry {
  std::string label;  // translated; empty: a separator
  bool enabled = true;
  bool submenu = false;
};
std::vector<MenuEntry> card_menu_entries(const Annotation& a, bool checked);
// The status submenu's states in their order.
std::array<folium_annot::ReviewState, 5> status_order();

// What choosing entry `i` of the card menu does (the submenu's entries count as
// `status`); the clipboard text of "Copy text" comes back through `copied`.
void card_menu_choose(std::size_t entry, std::optional<folium_annot::ReviewState> status,
                      const Annotation& a, bool checked, const std::string& author,
                      canvas::DocView& view, CommentView& tools,
                      std::optional<folium_engine::Edit>& pending,
                      std::optional<std::string>& copied);

}  // namespace folium_ui::comments_panel
