// Preparing a form: the field tools, the widget selection, the arrange and delete
// operations and the geometry between screen and page (see prepare_page.cpp for the
// pointer and the painting on the page).

#include "folium/ui/forms/prepare.hpp"

#include <algorithm>
#include <cmath>

#include "folium/engine/edit.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::prepare {

namespace {

// Keeps the widget selection of a form being prepared and turns placing, arranging and deleting
// into engine edits. Nothing here changes a field: the functions read the field list and hand back
// an edit, or nothing when there is no work. A selection is one primary widget plus the others,
// each held as a field name and widget index, so it must be looked up again, and reconcile drops
// what no longer resolves. The geometry functions convert between screen rectangles, whose y grows
// downward, and page rectangles stored as left, bottom, right, top.
struct ToolRow {
  std::string_view command;
  const char* notice;
  double width;
  double height;
};

// from_command casts a row's position to a Kind and the accessors index by kind, so the rows must
// keep the order of that enum. A row moved alone would give one tool the name and size of another.
constexpr ToolRow kTools[] = {
    {"form.add.text", i18n::en("Text field"), 144, 22},
    {"form.add.checkbox", i18n::en("Checkbox"), 14, 14},
    {"form.add.radio", i18n::en("Radio button"), 14, 14},
    {"form.add.combo", i18n::en("Drop-down list"), 144, 22},
    {"form.add.list", i18n::en("List box"), 144, 54},
    {"form.add.button", i18n::en("Button"), 72, 22},
    {"form.add.image", i18n::en("Image field"), 144, 108},
    {"form.add.date", i18n::en("Date field"), 108, 22},
    {"form.add.signature", i18n::en("Digital signature"), 180, 36},
};

struct ArrangeRow {
  const char* label;
  const char* menu;
  const char* undo;
};

// Indexed by the numeric value of ArrangeOp, so a new operation needs its row at the same position
// as its enumerator.
constexpr ArrangeRow kArrange[] = {
    {i18n::en("Left"), i18n::en("Align"), i18n::en("Align fields")},
    {i18n::en("Right"), i18n::en("Align"), i18n::en("Align fields")},
    {i18n::en("Top"), i18n::en("Align"), i18n::en("Align fields")},
    {i18n::en("Bottom"), i18n::en("Align"), i18n::en("Align fields")},
    {i18n::en("Center horizontally"), i18n::en("Align"), i18n::en("Align fields")},
    {i18n::en("Center vertically"), i18n::en("Align"), i18n::en("Align fields")},
    {i18n::en("Horizontally"), i18n::en("Distribute"), i18n::en("Distribute fields")},
    {i18n::en("Vertically"), i18n::en("Distribute"), i18n::en("Distribute fields")},
    {i18n::en("Width"), i18n::en("Set Fields to Same Size"), i18n::en("Match field sizes")},
    {i18n::en("Height"), i18n::en("Set Fields to Same Size"), i18n::en("Match field sizes")},
    {i18n::en("Both"), i18n::en("Set Fields to Same Size"), i18n::en("Match field sizes")},
};

// The first field with the name wins. The pointer leads into the caller's list and holds only
// while that list is unchanged.
const folium_forms::Field* field_named(const Fields& fields, std::string_view name) {
  for (const auto& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

bool valid(const Fields& fields, const WidgetKey& key) {
  return find_widget(fields, key) != nullptr;
}

// Sets just the rectangle of one widget and leaves the other properties at their defaults in the
// edit.
folium_engine::Edit rect_edit(const std::string& name, std::size_t widget, const UserRect& rect) {
  folium_forms::author::FieldProps props;
  props.rect = std::pair{widget, rect};
  return folium_engine::Edit{folium_engine::Edit::SetFieldProps{name, std::move(props)}};
}

}  // namespace

// ---- Field tools ----

std::optional<FieldTool> FieldTool::from_command(std::string_view id) {
  for (std::size_t i = 0; i < std::size(kTools); ++i)
    if (kTools[i].command == id) return FieldTool{static_cast<Kind>(i)};
  return std::nullopt;
}

std::string_view FieldTool::command() const { return kTools[kind].command; }
std::string_view FieldTool::notice_name() const { return kTools[kind].notice; }
std::pair<double, double> FieldTool::default_size() const {
  return {kTools[kind].width, kTools[kind].height};
}

folium_forms::author::NewField FieldTool::new_field(const folium_forms::Field* selected) const {
  using N = folium_forms::author::NewField;
  switch (kind) {
    case Text:
      return N{N::Text{false}};
    case CheckBox:
      return N{N::CheckBox{}};
    case Radio: {
      N::Radio radio;
      // With a radio field selected, the new button joins that group instead of starting one, so
      // its export value has to differ from those already there.
      if (selected != nullptr && selected->kind == folium_forms::FieldKind::Radio) {
        // Takes the lowest free number: a group holding Choice1 and Choice3 gets Choice2. The loop
        // ends because a group has finitely many widgets.
        for (std::size_t n = 1;; ++n) {
          std::string value = "Choice" + std::to_string(n);
          const bool used = std::ranges::any_of(
              selected->widgets, [&](const auto& w) { return w.on_state && *w.on_state == value; });
          if (!used) {
            radio.export_value = std::move(value);
            break;
          }
        }
        radio.group = selected->name;
      } else {
        radio.export_value = "Choice1";
      }
      return N{std::move(radio)};
    }
    case Combo:
      return N{N::Combo{{}, false}};
    case List:
      return N{N::List{{}, false}};
    case Button:
      return N{N::Button{}};
    case Image:
      return N{N::Image{}};
    case Date:
      return N{N::Date{}};
    case Signature:
      return N{N::Signature{}};
  }
  return N{N::Text{false}};
}

// ---- The selection ----

void PrepareView::select(const WidgetKey& key, bool additive) {
  // A plain click, or any click while nothing is selected, starts over with this widget as the
  // primary.
  if (!additive || !primary) {
    primary = key;
    others.clear();
    return;
  }
  // An additive click on the primary deselects it. The oldest of the others moves up, so that
  // others is not left filled without a primary.
  if (*primary == key) {
    if (others.empty()) {
      primary.reset();
    } else {
      primary = others.front();
      others.erase(others.begin());
    }
    return;
  }
  if (const auto it = std::ranges::find(others, key); it != others.end()) {
    others.erase(it);
    return;
  }
  others.push_back(key);
}

// The primary's field comes first, and a field with several selected widgets is listed once.
// Deleting relies on this to make one edit per field.
std::vector<std::string> PrepareView::names() const {
  std::vector<std::string> out;
  const auto add = [&](const WidgetKey& k) {
    if (std::ranges::find(out, k.name) == out.end()) out.push_back(k.name);
  };
  if (primary) add(*primary);
  for (const auto& k : others) add(k);
  return out;
}

bool PrepareView::is_selected(const WidgetKey& key) const {
  return (primary && *primary == key) || std::ranges::find(others, key) != others.end();
}

void PrepareView::clear_selection() {
  primary.reset();
  others.clear();
}

// Replaces the whole selection, including widgets on other pages. The first widget found in field
// order becomes the primary.
void select_all(PrepareView& view, const Fields& fields, std::size_t page) {
  view.clear_selection();
  for (const auto& f : fields)
    for (std::size_t w = 0; w < f.widgets.size(); ++w) {
      if (f.widgets[w].page != page) continue;
      WidgetKey key{f.name, w};
      if (!view.primary)
        view.primary = std::move(key);
      else
        view.others.push_back(std::move(key));
    }
}

void cancel_marquee(PrepareView& view) {
  view.drag.reset();
  // The button is usually still down when the marquee is cancelled. The hold makes page_input
  // ignore the pointer until all buttons are up, so the coming release neither selects nor clears
  // anything.
  view.hold = true;
  if (!view.saved) return;
  std::vector<WidgetKey> saved = std::move(*view.saved);
  view.saved.reset();
  view.clear_selection();
  // An empty saved list means that nothing was selected before the marquee, unlike an absent one,
  // which means no marquee was running. Returning here also keeps begin() + 1 below within range.
  if (saved.empty()) return;
  view.primary = saved.front();
  view.others.assign(std::make_move_iterator(saved.begin() + 1),
                     std::make_move_iterator(saved.end()));
}

std::optional<folium_engine::Edit> delete_selected(PrepareView& view) {
  if (!view.primary) return std::nullopt;
  // Taken before the selection is cleared, since the names come from it. Deletion works on whole
  // fields: one selected widget of a radio group removes the group's field.
  const std::vector<std::string> names = view.names();
  view.clear_selection();
  using Edit = folium_engine::Edit;
  if (names.size() == 1) return Edit{Edit::DeleteField{names.front()}};
  std::vector<Edit> edits;
  edits.reserve(names.size());
  for (const auto& n : names) edits.push_back(Edit{Edit::DeleteField{n}});
  // The undo list translates this label by its number ("Delete {n} fields").
  return Edit{Edit::Batch{"Delete " + std::to_string(names.size()) + " fields", std::move(edits)}};
}

void reconcile(PrepareView& view, const Fields& fields) {
  // The others are filtered first, so whichever of them is promoted to primary further down is
  // known to exist.
  std::erase_if(view.others, [&](const WidgetKey& k) { return !valid(fields, k); });
  // pending_select holds the field count from before a placement. The exchange clears it, so it is
  // acted on once.
  if (const auto before = std::exchange(view.pending_select, std::nullopt)) {
    // A longer list means a new field, taken to be the last one. An equal count can mean that a
    // radio button joined the selected group, and then the group's last widget becomes the
    // primary.
    if (fields.size() > *before) {
      view.primary = WidgetKey{fields.back().name, 0};
      std::erase(view.others, *view.primary);
    } else if (view.primary) {
      if (const auto* f = field_named(fields, view.primary->name))
        view.primary->widget = f->widgets.empty() ? 0 : f->widgets.size() - 1;
    }
  }
  if (view.primary && !valid(fields, *view.primary)) {
    view.primary.reset();
    if (!view.others.empty()) {
      view.primary = view.others.front();
      view.others.erase(view.others.begin());
    }
  }
}

// ---- Arranging ----

std::string_view arrange_label(ArrangeOp op) {
  return kArrange[static_cast<std::size_t>(op)].label;
}
std::string_view arrange_menu(ArrangeOp op) { return kArrange[static_cast<std::size_t>(op)].menu; }
std::string_view arrange_undo_label(ArrangeOp op) {
  return kArrange[static_cast<std::size_t>(op)].undo;
}

// Aligns, centers and sizes the others to the primary, which stays put; distributing treats the
// primary as one more item that may move. Returns nothing when the primary is not found, no other
// widget resolves or no rectangle would change.
std::optional<folium_engine::Edit> arrange(const Fields& fields, const WidgetKey& primary,
                                           const std::vector<WidgetKey>& others, ArrangeOp op) {
  const folium_forms::Widget* reference = find_widget(fields, primary);
  if (reference == nullptr) return std::nullopt;
  const UserRect ref = reference->rect;
  std::vector<std::pair<WidgetKey, UserRect>> items;
  for (const auto& k : others)
    if (const auto* w = find_widget(fields, k)) items.emplace_back(k, w->rect);
  if (items.empty()) return std::nullopt;
  const double aw = ref[2] - ref[0];
  const double ah = ref[3] - ref[1];
  const double acx = (ref[0] + ref[2]) / 2;
  const double acy = (ref[1] + ref[3]) / 2;
  using O = ArrangeOp;
  if (op == O::DistributeHorizontally || op == O::DistributeVertically) {
    items.emplace_back(primary, ref);
    // The two outer widgets keep their places, so it takes a third between them for there to be
    // anything to spread.
    if (items.size() < 3) return std::nullopt;
    const bool horizontal = op == O::DistributeHorizontally;
    // Orders left to right by left edge, or top to bottom by top edge, which is descending because
    // page y grows upward. strong_order gives a total order even for NaN, which a plain comparison
    // would not, and the sort needs one.
    std::ranges::stable_sort(items, [&](const auto& a, const auto& b) {
      if (horizontal) return std::strong_order(a.second[0], b.second[0]) < 0;
      return std::strong_order(a.second[3], b.second[3]) > 0;
    });
    const auto n = static_cast<double>(items.size());
    double total = 0;
    for (const auto& [k, r] : items) total += horizontal ? r[2] - r[0] : r[3] - r[1];
    const auto& first = items.front().second;
    const auto& last = items.back().second;
    // The room left between the outer edges once all widths are taken out. Widgets 10, 20 and 10
    // wide at x 0, 15 and 90 span 100 and leave 60, so the gap is 30 and the middle one moves to
    // 40. Widgets too wide for the span give a negative gap and overlap evenly.
    const double free = horizontal ? last[2] - first[0] - total : first[3] - last[1] - total;
    const double gap = free / (n - 1);
    // Copied before the loop, because first and last refer to items that the loop rewrites.
    double cursor = horizontal ? first[0] : first[3];
    for (auto& [k, r] : items) {
      if (horizontal) {
        const double w = r[2] - r[0];
        r[0] = cursor;
        r[2] = cursor + w;
        cursor = r[2] + gap;
      } else {
        const double h = r[3] - r[1];
        r[3] = cursor;
        r[1] = cursor - h;
        cursor = r[1] - gap;
      }
    }
  } else {
    for (auto& [k, r] : items) {
      const double w = r[2] - r[0];
      const double h = r[3] - r[1];
      switch (op) {
        case O::AlignLeft:
          r[0] = ref[0];
          r[2] = ref[0] + w;
          break;
        case O::AlignRight:
          r[2] = ref[2];
          r[0] = ref[2] - w;
          break;
        case O::AlignTop:
          r[3] = ref[3];
          r[1] = ref[3] - h;
          break;
        case O::AlignBottom:
          r[1] = ref[1];
          r[3] = ref[1] + h;
          break;
        case O::CenterHorizontally:
          r[0] = acx - w / 2;
          r[2] = acx + w / 2;
          break;
        case O::CenterVertically:
          r[1] = acy - h / 2;
          r[3] = acy + h / 2;
          break;
        // A new width keeps the left edge and a new height keeps the top edge, so the widget's
        // top-left corner stays where it is.
        case O::MatchWidth:
          r[2] = r[0] + aw;
          break;
        case O::MatchHeight:
          r[1] = r[3] - ah;
          break;
        case O::MatchBoth:
          r[2] = r[0] + aw;
          r[1] = r[3] - ah;
          break;
        default:
          break;
      }
    }
  }
  std::vector<folium_engine::Edit> edits;
  for (const auto& [k, r] : items) {
    const auto* w = find_widget(fields, k);
    if (w == nullptr) continue;
    bool differs = false;
    // The tolerance absorbs rounding from the sums above, so a widget already in place adds no
    // edit to the batch.
    for (std::size_t i = 0; i < 4; ++i) differs = differs || std::abs(w->rect[i] - r[i]) > 1e-6;
    if (differs) edits.push_back(rect_edit(k.name, k.widget, r));
  }
  if (edits.empty()) return std::nullopt;
  return folium_engine::Edit{
      folium_engine::Edit::Batch{std::string(arrange_undo_label(op)), std::move(edits)}};
}

// ---- Geometry ----

ScreenRect dragged(ScreenRect r, const PrepareDrag& drag, Vec2 d) {
  using K = PrepareDrag::Kind;
  if (drag.kind == K::Move) return {r.x0 + d.x, r.y0 + d.y, r.x1 + d.x, r.y1 + d.y};
  if (drag.kind != K::Resize) return r;
  (drag.x_at_min ? r.x0 : r.x1) += d.x;
  (drag.y_at_min ? r.y0 : r.y1) += d.y;
  // A handle can be pulled past the opposite edge, so the edges are sorted again. With x from 10
  // to 30, moving the left edge by 25 gives 35 and 30, returned as 30 to 35.
  return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

std::pair<double, double> to_user(const canvas::PageXform& xform, const Pages& pages,
                                  std::size_t page, Vec2 point) {
  if (page >= pages.size()) return {0, 0};
  const Vec2 v = xform.screen_to_view(point);
  return pages[page].view_to_user(v.x, v.y);
}

UserRect user_rect(const canvas::PageXform& xform, const Pages& pages, std::size_t page,
                   ScreenRect rect) {
  // Opposite corners can swap order on the way to page space, where y is flipped and the page may
  // be rotated, so minimum and maximum are taken afresh.
  const auto a = to_user(xform, pages, page, {rect.x0, rect.y0});
  const auto b = to_user(xform, pages, page, {rect.x1, rect.y1});
  return {std::min(a.first, b.first), std::min(a.second, b.second), std::max(a.first, b.first),
          std::max(a.second, b.second)};
}

ScreenRect screen_rect(const canvas::PageXform& xform, const Pages& pages, std::size_t page,
                       const UserRect& r) {
  return xform.user_rect(pages, page,
                         {static_cast<float>(r[0]), static_cast<float>(r[1]),
                          static_cast<float>(r[2]), static_cast<float>(r[3])});
}

std::optional<std::pair<bool, bool>> corner_at(ScreenRect r, Vec2 p) {
  const std::array<std::pair<Vec2, std::pair<bool, bool>>, 4> corners{{
      {{r.x0, r.y0}, {true, true}},
      {{r.x1, r.y0}, {false, true}},
      {{r.x0, r.y1}, {true, false}},
      {{r.x1, r.y1}, {false, false}},
  }};
  // The flags say whether the corner lies at the minimum x and minimum y, as dragged expects them.
  // On a box so small that the handles overlap, the first match wins, beginning with the top left.
  for (const auto& [c, flags] : corners) {
    const double dx = static_cast<double>(p.x) - c.x;
    const double dy = static_cast<double>(p.y) - c.y;
    // Squared distance against a radius of 6 screen units: a point 4 across and 4 down gives 32
    // and hits, while 5 and 4 gives 41 and misses.
    if (dx * dx + dy * dy <= 36.0) return flags;
  }
  return std::nullopt;
}

// Null covers both a missing field and an index past its widgets, which is how a stale key shows
// itself.
const folium_forms::Widget* find_widget(const Fields& fields, const WidgetKey& key) {
  const auto* f = field_named(fields, key.name);
  if (f == nullptr || key.widget >= f->widgets.size()) return nullptr;
  return &f->widgets[key.widget];
}

}  // namespace folium_ui::prepare
