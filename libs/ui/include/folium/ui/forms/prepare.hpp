#pragma once
// Preparing a form on the page: the field tools and the fields they make, the selection of
// field widgets kept by name and widget index (so that it outlives the edits that rewrite
// the form), the gestures that place, select, move and resize widgets, the arrange, delete
// and select-all operations, and the geometry between the screen and a page's user space.
// Nothing here changes the document: every change is one session edit for the tab's
// pending-edit slot.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/forms/author.hpp"
#include "folium/forms/forms.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/forward.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_engine {
struct Edit;
}  // namespace folium_engine

namespace folium_ui::prepare {

using Fields = std::vector<folium_forms::Field>;
using Pages = std::vector<folium_render::inspect::PageInfo>;
using UserRect = std::array<double, 4>;  // left, bottom, right, top
using loom_ui::gui::Vec2;
using ScreenRect = loom_ui::gui::Rect;

// The kind of field a click or drag places.
struct FieldTool {
  enum Kind : std::uint8_t { Text, CheckBox, Radio, Combo, List, Button, Image, Date, Signature };
  Kind kind = Text;

  // The tool a command id chooses ("form.add.text"...), by exact comparison.
  static std::optional<FieldTool> from_command(std::string_view id);
  std::string_view command() const;
  // The English name the placement notice uses ("Text field"...).
  std::string_view notice_name() const;
  // The size of a field placed by a click, in points (width, height).
  std::pair<double, double> default_size() const;
  // The request for a new field; `selected` is the field of the primary selected widget,
  // which a new radio button joins when it is a radio group.
  folium_forms::author::NewField new_field(const folium_forms::Field* selected) const;
  friend bool operator==(const FieldTool&, const FieldTool&) = default;
};

// One selected widget: the field's full name and the widget's index in its widget list.
struct WidgetKey {
  std::string name;
  std::size_t widget = 0;
  friend bool operator==(const WidgetKey&, const WidgetKey&) = default;
};

// The gesture in progress. `anchor` is where a Place or Marquee began; a Resize carries
// the grabbed corner: whether it lies on the smaller-x and on the smaller-y (top) edge of
// the screen rectangle.
struct PrepareDrag {
  enum class Kind : std::uint8_t { Place, Marquee, Move, Resize };
  Kind kind = Kind::Place;
  Vec2 anchor;
  bool x_at_min = false;
  bool y_at_min = false;
  friend bool operator==(const PrepareDrag&, const PrepareDrag&) = default;
};

// The mode's state of one tab. The selection is `primary` followed by `others`.
struct PrepareView {
  // The field count before a placed field's add: its index once the add is made.
  std::optional<std::size_t> pending_select;
  std::vector<WidgetKey> others;
  std::optional<WidgetKey> primary;
  // The selection as it was when a marquee began (primary first), while it runs.
  std::optional<std::vector<WidgetKey>> saved;
  std::size_t drag_page = 0;
  std::optional<PrepareDrag> drag;
  Vec2 press;
  // A cancelled marquee ignores the pointer until the button is released.
  bool hold = false;

  // Plain: the selection becomes `key`. Additive: the primary toggles off (the first other
  // taking its place), another selected key toggles off, a new key is appended.
  void select(const WidgetKey& key, bool additive);
  // The distinct full names of the selection, primary first.
  std::vector<std::string> names() const;
  bool is_selected(const WidgetKey& key) const;
  void clear_selection();
};

// Every widget on `page` becomes selected (the first found the primary); the old selection
// goes.
void select_all(PrepareView& view, const Fields& fields, std::size_t page);
// Ends a marquee: the selection it began with comes back and the pointer is held.
void cancel_marquee(PrepareView& view);
// Takes the selection and gives the edit deleting its fields (each once); none without a
// primary.
std::optional<folium_engine::Edit> delete_selected(PrepareView& view);
// Brings the selection in line with the fields after an edit: keys whose widget is gone
// are dropped, and a just placed field (or the widget it added to a group) is selected.
void reconcile(PrepareView& view, const Fields& fields);

// The context menu's arrange operations.
enum class ArrangeOp : std::uint8_t {
  AlignLeft,
  AlignRight,
  AlignTop,
  AlignBottom,
  CenterHorizontally,
  CenterVertically,
  DistributeHorizontally,
  DistributeVertically,
  MatchWidth,
  MatchHeight,
  MatchBoth
};
// English texts: the item's label, its submenu's label and the undo label of its edit.
std::string_view arrange_label(ArrangeOp op);
std::string_view arrange_menu(ArrangeOp op);
std::string_view arrange_undo_label(ArrangeOp op);
// The widgets of `others` aligned to, spread with or sized like the primary, as one batch
// of rectangle changes; none when nothing would move.
std::optional<folium_engine::Edit> arrange(const Fields& fields, const WidgetKey& primary,
                                           const std::vector<WidgetKey>& others, ArrangeOp op);

// ---- Geometry ----

// A Move shifts the rectangle by `delta`; a Resize moves the grabbed corner's edges and
// orders the corners again; Place and Marquee leave it.
ScreenRect dragged(ScreenRect rect, const PrepareDrag& drag, Vec2 delta);
std::pair<double, double> to_user(const canvas::PageXform& xform, const Pages& pages,
                                  std::size_t page, Vec2 point);
UserRect user_rect(const canvas::PageXform& xform, const Pages& pages, std::size_t page,
                   ScreenRect rect);
ScreenRect screen_rect(const canvas::PageXform& xform, const Pages& pages, std::size_t page,
                       const UserRect& rect);
// The corner of `rect` within 6 pixels of `point`, tried (min, min), (max, min), (min, max),
// (max, max): its (x_at_min, y_at_min) flags.
std::optional<std::pair<bool, bool>> corner_at(ScreenRect rect, Vec2 point);
// The widget of `fields` with that key, when it exists.
const folium_forms::Widget* find_widget(const Fields& fields, const WidgetKey& key);

// ---- The page ----

// What one page's turn hands over.
struct PageArgs {
  const loom_ui::gui::Response* response = nullptr;
  std::size_t page = 0;
  canvas::PageXform xform;
  const Pages* pages = nullptr;
  const Fields* fields = nullptr;
  std::optional<FieldTool> tool;
  bool may_modify = false;
};
// Raised for the document area: the properties of the primary selection are asked for,
// and a field was placed.
using PageFlags = canvas::PrepareFlags;
// The pointer on one page while the mode is on, over `pv`, the tab's record; true when it
// used the pointer.
bool page_input(loom_ui::gui::Ui& ui, const PageArgs& args, canvas::DocView& view,
                PrepareView& pv, PageFlags& flags);
// The boxes, name chips, frames, handles and rubber band of one page.
void paint_overlay(loom_ui::gui::Ui& ui, const PageArgs& args, const PrepareView& view);
// The page's context menu over a selection: the field's properties, the arrange
// submenus (with two or more widgets selected), duplicating the primary field and
// deleting the selection. Arrange and delete edits go into the tab's pending-edit slot.
struct MenuResult {
  bool close = false;
  float height = 0;
  std::vector<ScreenRect> covered;  // the open submenu's frame
  bool properties = false;
  std::optional<std::string> duplicate;  // the field to duplicate onto other pages
};
MenuResult context_menu(loom_ui::gui::Ui& ui, canvas::DocView& view, PrepareView& pv,
                        const Fields& fields, bool may_modify);

// The keys of the mode: Escape ends a marquee, else clears the selection; Delete or
// Backspace deletes it. Called only while no text input has the keyboard.
void keys(loom_ui::gui::Context& ctx, canvas::DocView& view, PrepareView& pv);

}  // namespace folium_ui::prepare
