/*
 * Keeps the arrangement of the workspace's three panels, saves and restores it as JSON, and draws
 * it as a dock area. The saved form is read on top of the default arrangement and must pass
 * validation before it is handed back. When drawing, the area fills each panel through the
 * caller's bodies and returns the actions the user asked for. Those are then applied to the layout
 * under the same permission rules the area was given.
 */
#include "folium/ui/docking.hpp"

#include "folium/ui/fonts.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/theme.hpp"

namespace folium_ui::docking {
namespace gui = loom_ui::gui;
namespace json = loom_ui::docking::json;

namespace {

constexpr gui::Id kDockId = 0x666F6C69756D646Bull;  // the workspace's dock area

bool holds(const model::Node<Panel>& root, Panel p) {
  std::vector<const Panel*> members;
  model::node_members(root, members);
  for (const Panel* m : members)
    if (*m == p) return true;
  return false;
}

}  // namespace

// Two nested splits: Tools keeps 272 on one side, Inspector keeps 330 on the other, and Canvas
// takes what is left. With 1200 across, that is about 1200 - 272 - 330 = 598 before any handles.
Workspace Workspace::defaults() {
  using N = model::Node<Panel>;
  using model::SplitAxis;
  using model::SplitSize;
  Workspace w;
  w.layout.root =
      N::split(SplitAxis::Horizontal, SplitSize::fixed_first(272), N::tabs({Panel::Tools}),
               N::split(SplitAxis::Horizontal, SplitSize::fixed_second(330),
                        N::tabs({Panel::Canvas}), N::tabs({Panel::Inspector})));
  return w;
}

// Returns the reason for refusal, or nullopt when the workspace is acceptable. The layout's own
// checks run first, then the rule that Canvas must sit in the root tree; an empty root fails that
// rule too.
std::optional<std::string> Workspace::validate() const {
  if (auto v = layout.validate(); !v) return model::to_string(v.error());
  if (!layout.root || !holds(*layout.root, Panel::Canvas))
    return "the document view is not in the layout";
  return std::nullopt;
}

nlohmann::json to_json(const Workspace& w) {
  nlohmann::json hidden = nlohmann::json::array();
  // Each hidden panel becomes a two-item array, panel then location, which is the shape
  // read_workspace insists on.
  for (const auto& [panel, location] : w.hidden)
    hidden.push_back(
        nlohmann::json::array({json::write_panel(panel), json::write_location(location)}));
  return {{"layout", json::write_layout(w.layout)}, {"hidden", std::move(hidden)}};
}

std::expected<Workspace, std::string> read_workspace(std::string_view text) {
  auto v = json::parse(text);
  if (!v) return std::unexpected(v.error().message);
  if (v->kind != json::Value::Kind::Object)
    return std::unexpected(json::invalid_type(*v, "struct Workspace").message);
  // Neither field is required, so whatever the text omits keeps its default value.
  Workspace out = Workspace::defaults();
  // The order matters: the reader below takes index 0 as the layout and the other index as the
  // hidden list.
  static constexpr std::array<std::string_view, 2> names{"layout", "hidden"};
  static constexpr std::array<bool, 2> required{false, false};
  auto field = [&](std::size_t i, const json::Value& m) -> json::Read<void> {
    if (i == 0) {
      auto l = json::read_layout<Panel>(m);
      if (!l) return std::unexpected(l.error());
      out.layout = std::move(*l);
      return {};
    }
    if (m.kind != json::Value::Kind::Array)
      return std::unexpected(json::invalid_type(m, "a sequence"));
    // The size is checked before the loop, so an oversized list is refused without reading its
    // items.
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
  if (auto r = json::read_fields(*v, names, required, field); !r)
    return std::unexpected(r.error().message);
  // Runs once all fields are in, so a well-formed text whose layout lacks Canvas is still refused.
  if (auto refusal = out.validate()) return std::unexpected(*refusal);
  return out;
}

// Canvas has every permission off and the other panels have every one on. Both the dock area and
// apply use this function, so they follow one rule.
model::Permissions permissions(const Panel& panel) {
  if (panel == Panel::Canvas) return {false, false, false, false};
  return {true, true, true, true};
}

// The 1e6f values act as no practical upper limit. The default sizes 272 and 330 lie inside the
// 240 to 520 and 260 to 520 ranges here; keep them in step when changing either.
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

// Derived from the dock's id, so code looking up the stored rect must use this key to reach the
// slot that show writes.
gui::Id inspector_rect_key() { return gui::derive_id(kDockId, "inspector-rect"); }

surface::DockStyle dock_style(gui::Ui& ui) {
  surface::DockStyle style = surface::DockStyle::from_ui(ui);
  theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  style.min_body = 96.0f;
  style.font = surface::FontId{"medium", 12.0f};
  // The font callback holds this pointer, not the Ui, so the context must outlive the style.
  gui::Context* ctx = &ui.ctx();
  style.font_source = [ctx](const surface::FontId& f) {
    return theme::interface_fonts(*ctx).font(theme::FontId{f.family, f.size});
  };
  // Tab titles in a right-to-left language: their words laid down from the right.
  style.glyph_order = [](std::string_view text, std::string& out) {
    // Returning false leaves out untouched when there is nothing to reorder.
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

void apply(Workspace& workspace, std::span<const model::Action<Panel>> actions,
           const std::function<void(std::string)>& notice) {
  // Actions run in order, each on the layout left by the one before. A refused action is reported
  // if a notice callback is set, and the rest still run.
  for (const auto& action : actions) {
    if (auto r = workspace.layout.apply_with_permissions(action, permissions); !r && notice) {
      std::string error = model::to_string(r.error());
      notice(i18n::fmt(i18n::t("Panel move was not applied: {error}"), {{"error", error}}));
    }
  }
}

surface::DockOutput<Panel> show(gui::Ui& ui, Workspace& workspace, const Bodies& bodies,
                                const std::function<void(std::string)>& notice) {
  surface::DockStyle style = dock_style(ui);
  theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  gui::Color sunken = tokens.sunken;
  // Captures locals by reference, so this content must not be kept beyond the call to show.
  surface::BodyContent<Panel> content([&](gui::Ui& body, const Panel& panel) {
    switch (panel) {
      case Panel::Canvas:
        body.painter().rect_filled(body.rect(), sunken);
        if (bodies.document) bodies.document(body);
        break;
      case Panel::Tools: {
        // The inset frame around the tools panel's contents.
        gui::Rect r = body.rect();
        body.painter().rect_filled(r, tokens.surface);
        // The half-unit inset keeps the 1.0 stroke inside the rect: with x0 = 10 it is centred on
        // 10.5 and covers 10 to 11.
        body.painter().rect_stroke(gui::Rect{r.x0 + 0.5f, r.y0 + 0.5f, r.x1 - 0.5f, r.y1 - 0.5f},
                                   tokens.border, 1.0f);
        // The max calls stop a tiny panel from producing an inverted rect: from 0 to 20 across,
        // the right edge would be 10, left of 14, so it becomes 14 and the width is zero.
        gui::Rect inner{r.x0 + 14, r.y0 + 12, std::max(r.x0 + 14, r.x1 - 10),
                        std::max(r.y0 + 12, r.y1 - 10)};
        gui::Ui child = body.child("tools-inset", inner);
        if (bodies.tools) bodies.tools(child);
        break;
      }
      case Panel::Inspector:
        // Stored before the body runs, so the inspector's own code already finds the current rect.
        body.ctx().memory<gui::Rect>(inspector_rect_key()) = body.rect();
        if (bodies.inspector) bodies.inspector(body);
        break;
    }
  });
  surface::DockArea<Panel> area{kDockId, {}, std::nullopt};
  surface::DockOutput<Panel> out =
      area.show_customized(ui, workspace.layout, style, title, permissions, panel_limits, content);
  // Applied only after the area has finished drawing from the layout; the returned output still
  // lists the refused actions.
  apply(workspace, out.actions, notice);
  return out;
}

}  // namespace folium_ui::docking
