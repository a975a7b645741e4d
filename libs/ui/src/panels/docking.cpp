/*
 * Keeps a workspace of dockable panels: a layout of docked nodes and floating windows, plus a list
 * of closed panels with the place each one left. Changes are made on a copy, which replaces the
 * live workspace only after the checks pass, so a refused change leaves it as it was. Stored JSON
 * is read over the default workspace and must pass the same validation. Drawing is separate: it
 * takes the layout as const and returns the requested actions for the caller to apply.
 */
#include "folium/ui/panels/docking.hpp"

#include <algorithm>

#include "folium/feature/names.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"

namespace folium_ui::docking {
namespace gui = loom_ui::gui;
namespace json = loom_ui::docking::json;

namespace {

constexpr gui::Id kDockId = 0x666F6C69756D646Bull;  // the workspace's dock area

using K = LayoutErrorKind;

// Two overloads let callers return either this module's own error kind or one from the layout
// model, which is translated by layout_error.
std::unexpected<LayoutError> refused(LayoutErrorKind kind) {
  return std::unexpected(LayoutError::of(kind));
}
std::unexpected<LayoutError> refused(model::DockError e) { return std::unexpected(layout_error(e)); }

// The saved place of a panel that is about to close, from the layout as it stands.
std::expected<Location, LayoutError> location_of(const Layout& layout, Panel panel) {
  // Floating windows are searched before the docked tree, because a floating panel also needs its
  // window's rectangle saved.
  for (const auto& w : layout.floating) {
    auto it = std::ranges::find(w.panels, panel);
    if (it == w.panels.end()) continue;
    Location loc;
    auto next = std::next(it);
    // Records the tab that followed the panel. In a window holding Tools then Inspector, closing
    // Tools saves Inspector here, while closing Inspector saves no follower.
    loc.placement =
        model::Placement<Panel>::tab(next != w.panels.end() ? std::optional(*next) : std::nullopt);
    // The anchor is the first other panel in the window. A panel alone in its window gets none,
    // and only the rectangle says where it was.
    for (Panel p : w.panels)
      if (p != panel) {
        loc.anchor = p;
        break;
      }
    loc.floating = w.rect;
    return loc;
  }
  if (layout.root)
    if (auto loc = model::node_location(*layout.root, panel)) return *loc;
  return refused(K::MissingSource);
}

bool in_window(const Layout& layout, Panel p) {
  for (const auto& w : layout.floating)
    if (std::ranges::find(w.panels, p) != w.panels.end()) return true;
  return false;
}

// The deepest nesting of a parsed value, measured with an explicit stack; stops counting
// once past `limit`.
bool nesting_within(const nlohmann::json& value, std::size_t limit) {
  // The outermost value counts as depth 1, and only arrays and objects count. With a limit of 2,
  // [[1]] passes and [[[]]] fails.
  std::vector<std::pair<const nlohmann::json*, std::size_t>> work{{&value, 1}};
  while (!work.empty()) {
    auto [v, depth] = work.back();
    work.pop_back();
    if (!v->is_structured()) continue;
    if (depth > limit) return false;
    for (const auto& item : *v) work.emplace_back(&item, depth + 1);
  }
  return true;
}

}  // namespace

std::expected<Panel, std::string> parse_panel(std::string_view text) {
  if (auto panel = folium_feature::value_named<Panel>(kPanelNames, text)) return *panel;
  return std::unexpected("Unknown panel: " + std::string(text));
}

// Maps the model's errors one to one; a value outside the listed cases ends up as LimitExceeded.
LayoutError layout_error(model::DockError error) {
  switch (error) {
    case model::DockError::LimitExceeded: return LayoutError::of(K::LimitExceeded);
    case model::DockError::DuplicatePanel: return LayoutError::of(K::DuplicatePanel);
    case model::DockError::MissingSource: return LayoutError::of(K::MissingSource);
    case model::DockError::MissingDestination: return LayoutError::of(K::MissingDestination);
    case model::DockError::TabOutOfBounds: return LayoutError::of(K::TabOutOfBounds);
    case model::DockError::InvalidGeometry: return LayoutError::of(K::InvalidGeometry);
    case model::DockError::UnsupportedPlacement: return LayoutError::of(K::UnsupportedPlacement);
    case model::DockError::NotAllowed: return LayoutError::of(K::NotAllowed);
  }
  return LayoutError::of(K::LimitExceeded);
}

Node split(model::SplitSize size, Node first, Node second) {
  return Node::split(model::SplitAxis::Horizontal, size, std::move(first), std::move(second));
}

Workspace Workspace::defaults() {
  using model::SplitSize;
  Workspace w;
  // Tools, Canvas and Inspector side by side. The outer split fixes Tools at 272 and the inner one
  // fixes Inspector at 330, so Canvas takes up changes in width: a total of 1200 leaves it 598,
  // less any dividers.
  w.layout.root = split(SplitSize::fixed_first(272), Node::tabs({Panel::Tools}),
                        split(SplitSize::fixed_second(330), Node::tabs({Panel::Canvas}),
                              Node::tabs({Panel::Inspector})));
  return w;
}

bool Workspace::shows(Panel panel) const {
  for (const Panel* p : layout.panels())
    if (*p == panel) return true;
  return false;
}

// The layout is checked first, and the rules of this workspace follow: Canvas is present, docked,
// alone in its tab group and not in a stack, and the hidden list agrees with the layout.
Result Workspace::validate() const {
  if (auto v = layout.validate(); !v) return refused(v.error());
  if (!shows(Panel::Canvas) || hidden.size() > 3)
    return refused(K::NoDocumentView);
  if (in_window(layout, Panel::Canvas))
    return refused(K::DocumentViewFloats);
  if (layout.root) {
    // Walks the docked tree with an explicit stack. The second child is pushed first so that the
    // first is visited first.
    std::vector<const Node*> work{&*layout.root};
    while (!work.empty()) {
      const Node* n = work.back();
      work.pop_back();
      if (n == nullptr) continue;
      if (const auto* s = n->as_split()) {
        work.push_back(s->second.get());
        work.push_back(s->first.get());
      } else if (const auto* t = n->as_tabs()) {
        if (std::ranges::find(t->panels, Panel::Canvas) != t->panels.end() && t->panels.size() > 1)
          return refused(K::DocumentViewShared);
      } else if (const auto* st = n->as_stack()) {
        for (const auto& e : st->entries)
          if (e.panel == Panel::Canvas)
            return refused(K::DocumentViewCollapsed);
      }
    }
  }
  for (std::size_t i = 0; i < hidden.size(); ++i) {
    const auto& [panel, loc] = hidden[i];
    bool earlier = false;
    // Looks for the same panel earlier in the list. With Tools listed twice, the second entry is
    // refused, as there would be two places to restore it to.
    for (std::size_t j = 0; j < i; ++j) earlier = earlier || hidden[j].first == panel;
    if (panel == Panel::Canvas || shows(panel) || earlier)
      return refused(K::HiddenIdentity);
    // Restoring such an entry would put the panel in Canvas's own tab group, which the walk above
    // forbids.
    if (loc.anchor == Panel::Canvas &&
        (loc.placement.is_tab() || loc.placement.zone == model::Zone::Center))
      return refused(K::HiddenOverDocumentView);
    // Tries each restore on a fresh copy, so entries don't affect one another. A missing
    // destination is accepted because the anchor may itself be closed by now; set_visible then
    // falls back to a split beside Canvas.
    Layout trial = layout;
    if (auto r = trial.restore(panel, loc); !r && r.error() != model::DockError::MissingDestination)
      return refused(r.error());
  }
  return {};
}

// Runs an action and keeps the hidden list in step with it. The workspace is validated before and
// after, and changes only if everything succeeds.
Result Workspace::apply(Action action) {
  if (auto r = validate(); !r) return r;
  Workspace copy = *this;
  // An opened panel must leave the hidden list, or the final validation would find it both shown
  // and hidden.
  if (const auto* open = std::get_if<model::Open<Panel>>(&action)) {
    std::erase_if(copy.hidden, [&](const auto& h) { return h.first == open->panel; });
  } else if (const auto* at = std::get_if<model::OpenAt<Panel>>(&action)) {
    std::erase_if(copy.hidden, [&](const auto& h) { return h.first == at->panel; });
  } else if (const auto* close = std::get_if<model::Close<Panel>>(&action)) {
    if (auto r = copy.layout.validate(); !r) return refused(r.error());
    // The location has to be read before the layout changes; once the panel is closed, its
    // neighbours and window can no longer be found from it.
    auto loc = location_of(copy.layout, close->panel);
    if (!loc) return std::unexpected(loc.error());
    std::erase_if(copy.hidden, [&](const auto& h) { return h.first == close->panel; });
    copy.hidden.emplace_back(close->panel, std::move(*loc));
  }
  // The action is moved from here, so open, at and close, which point into it, must not be used
  // after this line.
  if (auto r = copy.layout.apply_with_permissions(std::move(action), permissions); !r)
    return refused(r.error());
  if (auto r = copy.validate(); !r) return r;
  *this = std::move(copy);
  return {};
}

// Asking for the state a panel is already in succeeds at once, with no validation. Hiding goes
// through apply, which saves the location that showing uses later.
Result Workspace::set_visible(Panel panel, bool visible) {
  if (shows(panel) == visible) return {};
  if (!visible) return apply(model::Close<Panel>{panel});
  if (auto r = validate(); !r) return r;
  Workspace copy = *this;
  // Copied out before the entry is erased from the list it lives in.
  std::optional<Location> saved;
  for (const auto& [p, loc] : copy.hidden)
    if (p == panel) {
      saved = loc;
      break;
    }
  std::erase_if(copy.hidden, [&](const auto& h) { return h.first == panel; });
  // The window the panel shared is gone, or its anchor has been docked since. Dropping the anchor
  // and tab position leaves the saved rectangle to say where the panel floats.
  if (saved && saved->floating && saved->anchor && !in_window(copy.layout, *saved->anchor)) {
    saved->anchor.reset();
    saved->placement = model::Placement<Panel>::tab();
  }
  bool restored = false;
  // A failed restore isn't an error here; it leads to the fallback below.
  if (saved) restored = copy.layout.restore(panel, *saved).has_value();
  if (!restored) {
    // The fallback places Tools left of Canvas and other panels to its right, the same sides as in
    // the defaults.
    const model::Zone zone = panel == Panel::Tools ? model::Zone::Left : model::Zone::Right;
    if (auto r = copy.layout.apply_with_permissions(
            model::OpenAt<Panel>{panel, Panel::Canvas, model::Placement<Panel>::split(zone)},
            permissions);
        !r)
      return refused(r.error());
  }
  if (auto r = copy.validate(); !r) return r;
  *this = std::move(copy);
  return {};
}

// True only for a split placement on the right. Floating or tabbed Tools gives false, and when
// Tools is closed the answer comes from its saved location, so the setting still reads correctly
// while the panel is hidden.
bool Workspace::tools_on_right() const {
  if (layout.validate()) {
    if (in_window(layout, Panel::Tools)) return false;
    if (layout.root)
      if (auto loc = model::node_location(*layout.root, Panel::Tools))
        return loc->placement.kind == model::Placement<Panel>::Kind::Split &&
               loc->placement.zone == model::Zone::Right;
  }
  for (const auto& [p, loc] : hidden)
    if (p == Panel::Tools)
      return loc.placement.kind == model::Placement<Panel>::Kind::Split &&
             loc.placement.zone == model::Zone::Right;
  return false;
}

// Works on a copy through several steps, so a failure midway leaves the workspace unchanged.
Result Workspace::set_tools_on_right(bool right) {
  Workspace copy = *this;
  // A closed Tools panel is shown, moved and closed again. The last close saves a location on the
  // new side, which is where the panel will reopen.
  const bool was_hidden = !copy.shows(Panel::Tools);
  if (auto r = copy.set_visible(Panel::Tools, true); !r) return r;
  model::Move<Panel> move{Panel::Tools, Panel::Canvas,
                          model::Placement<Panel>::split(model::Zone::Left)};
  if (right) {
    move.placement = model::Placement<Panel>::split(model::Zone::Right);
    // Anchoring on Inspector puts Tools beyond it, giving Canvas, Inspector, Tools instead of
    // Tools between the other two.
    if (copy.shows(Panel::Inspector)) move.anchor = Panel::Inspector;
  }
  if (auto r = copy.apply(move); !r) return r;
  if (was_hidden)
    if (auto r = copy.apply(model::Close<Panel>{Panel::Tools}); !r) return r;
  *this = std::move(copy);
  return {};
}

// Each hidden panel is written as a two-element array of panel and location, the shape that
// read_value requires.
nlohmann::json to_json(const Workspace& w) {
  nlohmann::json hidden = nlohmann::json::array();
  for (const auto& [panel, location] : w.hidden)
    hidden.push_back(
        nlohmann::json::array({json::write_panel(panel), json::write_location(location)}));
  return {{"layout", json::write_layout(w.layout)}, {"hidden", std::move(hidden)}};
}

namespace {

std::expected<Workspace, std::string> read_value(const json::Value& v) {
  // Starting from the defaults means an absent field keeps its default: an empty object reads as
  // the default workspace.
  Workspace out = Workspace::defaults();
  // Index 0 is the layout and 1 the hidden list, for both input shapes. The names array below must
  // keep this order.
  auto field = [&](std::size_t i, const json::Value& m) -> json::Read<void> {
    if (i == 0) {
      auto l = json::read_layout<Panel>(m);
      if (!l) return std::unexpected(l.error());
      out.layout = std::move(*l);
      return {};
    }
    if (m.kind != json::Value::Kind::Array)
      return std::unexpected(json::invalid_type(m, "a sequence"));
    // Checked before any entry is read, so an oversized list costs no further work.
    if (m.items.size() > model::kMaxListItems) return std::unexpected(json::limit_exceeded());
    out.hidden.clear();
    for (const auto& item : m.items) {
      if (item.kind != json::Value::Kind::Array || item.items.size() != 2)
        return std::unexpected(json::invalid_type(item, "a tuple of size 2"));
      auto p = json::read_panel<Panel>(item.items[0]);
      if (!p) return std::unexpected(p.error());
      auto loc = json::read_location<Panel>(item.items[1]);
      if (!loc) return std::unexpected(loc.error());
      out.hidden.emplace_back(*p, std::move(*loc));
    }
    return {};
  };
  if (v.kind == json::Value::Kind::Object) {
    static constexpr std::array<std::string_view, 2> names{"layout", "hidden"};
    static constexpr std::array<bool, 2> required{false, false};
    if (auto r = json::read_fields(v, names, required, field); !r)
      return std::unexpected(r.error().message);
  } else if (v.kind == json::Value::Kind::Array) {
    // The positional form may be shorter than two elements; [layout] alone keeps the default
    // hidden list.
    if (v.items.size() > 2)
      return std::unexpected(
          json::invalid_length(v.items.size(), "struct Workspace with at most 2 elements").message);
    for (std::size_t i = 0; i < v.items.size(); ++i)
      if (auto r = field(i, v.items[i]); !r) return std::unexpected(r.error().message);
  } else {
    return std::unexpected(json::invalid_type(v, "struct Workspace").message);
  }
  // Fields that are well formed on their own can still clash. A hidden list naming Tools with no
  // layout given is refused, because the default layout already shows Tools.
  if (auto ok = out.validate(); !ok) return std::unexpected(ok.error().message());
  return out;
}

}  // namespace

std::expected<Workspace, std::string> read_workspace_value(const nlohmann::json& value) {
  // Refused before it is converted, so that a value nested thousands deep costs one walk.
  if (!nesting_within(value, json::kMaxNesting))
    return std::unexpected(json::limit_exceeded().message);
  auto v = json::from_nlohmann(value);
  if (!v) return std::unexpected(v.error().message);
  return read_value(*v);
}

// Entry point for text; it shares read_value with the overload for parsed values, so both accept
// the same shapes and rules.
std::expected<Workspace, std::string> read_workspace(std::string_view text) {
  auto v = json::parse(text);
  if (!v) return std::unexpected(v.error().message);
  return read_value(*v);
}

// Canvas gets no permissions at all, in line with validate, which refuses a workspace where it is
// closed, floating or sharing a group.
model::Permissions permissions(const Panel& panel) {
  if (panel == Panel::Canvas) return {false, false, false, false};
  return {true, true, true, true};
}

surface::PanelLimits panel_limits(const Panel& panel) {
  switch (panel) {
    case Panel::Canvas:
      return {160, 160, 1e6f, 1e6f};
    case Panel::Tools:
      return {240, 120, 520, 1e6f};
    case Panel::Inspector:
      return {260, 120, 520, 1e6f};
  }
  return {};
}

// Translated on each call and not cached, so titles follow the current language.
std::string title(const Panel& panel) {
  switch (panel) {
    case Panel::Canvas:
      return std::string(i18n::t("Document"));
    case Panel::Tools:
      return std::string(i18n::t("Tools"));
    case Panel::Inspector:
      return std::string(i18n::t("Inspector"));
  }
  return {};
}

// draw stores the Inspector's rectangle in the context's memory under this key. It is written only
// when the Inspector's body is drawn, so after the panel closes the last rectangle may linger.
gui::Id inspector_rect_key() { return gui::derive_id(kDockId, "inspector-rect"); }

surface::DockStyle dock_style(gui::Ui& ui) {
  surface::DockStyle style = surface::DockStyle::from_ui(ui);
  theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  style.min_body = 96.0f;
  style.font = surface::FontId{"medium", 12.0f};
  // The font callback captures the context and not the Ui, which may not live as long as the
  // style. The context must outlive the style.
  gui::Context* ctx = &ui.ctx();
  style.font_source = [ctx](const surface::FontId& f) {
    return theme::interface_fonts(*ctx).font(theme::FontId{f.family, f.size});
  };
  // Tab titles in a right-to-left language: their words laid down from the right.
  style.glyph_order = [](std::string_view text, std::string& out) {
    // Returning false leaves out untouched and tells the caller that the text needs no reordering.
    if (!bidi::has_rtl(text)) return false;
    out = bidi::glyph_order(text).view();
    return true;
  };
  style.outline = surface::Stroke{1.0f, tokens.border};
  style.body_fill = tokens.surface;
  style.header_fill = tokens.panel;
  style.active_fill = tokens.accent_tint;
  style.text = tokens.text;
  style.muted_text = tokens.text_muted;
  style.handle = tokens.accent;
  style.accent = tokens.accent;
  style.float_label = i18n::t("Float panel");
  style.close_label = i18n::t("Close panel");
  style.move_label = i18n::t("Move to group");
  style.panels_label = i18n::t("Panels");
  style.resize_label = i18n::t("Resize panels");
  style.window_resize_label = i18n::t("Resize panel window");
  return style;
}

// The body callback captures locals by reference, which holds because it is used only during
// show_customized below. A body function that is empty is skipped, leaving the panel's background.
std::vector<Action> draw(gui::Ui& ui, const Layout& layout, const Bodies& bodies) {
  surface::DockStyle style = dock_style(ui);
  theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  surface::BodyContent<Panel> content([&](gui::Ui& body, const Panel& panel) {
    switch (panel) {
      case Panel::Canvas:
        body.painter().rect_filled(body.rect(), tokens.sunken);
        if (bodies.document) bodies.document(body);
        break;
      case Panel::Tools: {
        // The inset frame around the tools panel's contents.
        gui::Rect r = body.rect();
        body.painter().rect_filled(r, tokens.surface);
        // Moved in by half the stroke's width, so the one-unit line stays wholly inside the body.
        body.painter().rect_stroke(gui::Rect{r.x0 + 0.5f, r.y0 + 0.5f, r.x1 - 0.5f, r.y1 - 0.5f},
                                   tokens.border, 1.0f);
        // The maximums stop the inset from turning inside out: a body from 0 to 20 would end at
        // 10, before its start at 14, so the inner width becomes zero.
        gui::Rect inner{r.x0 + 14, r.y0 + 12, std::max(r.x0 + 14, r.x1 - 10),
                        std::max(r.y0 + 12, r.y1 - 10)};
        gui::Ui child = body.child("tools-inset", inner);
        if (bodies.tools) bodies.tools(child);
        break;
      }
      case Panel::Inspector:
        // Stored before the body runs, so the Inspector's own content can already read this
        // frame's rectangle.
        body.ctx().memory<gui::Rect>(inspector_rect_key()) = body.rect();
        if (bodies.inspector) bodies.inspector(body);
        break;
    }
  });
  surface::DockArea<Panel> area{kDockId, {}, std::nullopt};
  surface::DockOutput<Panel> out =
      area.show_customized(ui, layout, style, title, permissions, panel_limits, content);
  return std::move(out.actions);
}

}  // namespace folium_ui::docking
