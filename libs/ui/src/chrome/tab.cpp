// One tab of the strip: its rounded-top face, icon, label, unsaved dot or close mark and
// tooltip; and what the strip does with a tab's close, reopen and reveal requests.

#include <algorithm>
#include <cmath>

#include "folium/engine/session.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/chrome/hooks.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::chrome {

using theme::Color;

namespace {

constexpr float kTabHeight = 30;

// Channel by channel on premultiplied colours, rounding half up.
Color towards(Color a, Color b, float t) {
  const auto ch = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::floor(x + (y - x) * t + 0.5f));
  };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// Rounded on the two top corners only: a rounded rectangle with its lower half squared.
void top_rounded(Ui& ui, Rect r, Color c, float radius) {
  ui.painter().rect_filled(r, c, radius, loom_ui::gui::Corners::Top);
}

}  // namespace

std::string tab_label_for(loom_ui::gui::Context& ctx, const TabInput& in) {
  std::string label = tab_name(in.name);
  if (in.squeezed) label = squeezed_label(ctx, label, in.cap);
  return label;
}

Response tab(Ui& row, std::uint64_t salt, float x, const TabInput& in,
             std::optional<std::size_t>& close_request) {
  auto& ctx = row.ctx();
  const auto t = theme::Tokens::get(ctx);
  const theme::FontId font{"proportional", 13};
  const std::string label = tab_label_for(ctx, in);
  const auto shown = bidi::visual(label);
  const float text_w = theme::text_size(ctx, font, shown.view()).x;
  float width = text_w + 64;
  if (in.squeezed) width = std::min(width, in.cap);
  const float height = std::max(row.rect().height(), kTabHeight);
  const float top = row.rect().y0 + (row.rect().height() - height) / 2;
  const Rect r{x, top, x + width, top + height};

  Ui own = row.child(salt, r);
  loom_ui::gui::WidgetFlags flags;
  flags.selected = in.active;
  std::string name(in.name);
  if (in.modified) name += " (edited)";
  Response resp = own.interact("tab", r, Role::Tab, name, {}, flags);
  auto [h, p] = theme::Press::track(ctx, resp);

  // The close mark is a widget of its own over the tab; being later, it takes the press.
  const float cx = r.x1 - 16, cy = (r.y0 + r.y1) / 2;
  const Rect close_r{cx - 10, cy - 10, cx + 10, cy + 10};
  Response close = own.interact("close", close_r, Role::Button, std::string(i18n::t("Close Tab")));
  auto [ch, cp] = theme::Press::track(ctx, close);

  if (r.intersect(row.clip()).width() > 0) {
    Color bg;
    if (in.active) {
      const Color mix = towards(t.surface, t.hover, 0.65f);
      bg = towards(towards(t.surface, mix, h), t.hover, p);
    } else {
      bg = towards(towards(Color{0, 0, 0, 0}, t.hover, h), t.pressed, p);
    }
    if (bg.a != 0) top_rounded(own, r, bg, 7);
    icons::paint(own, Rect{r.x0 + 6, cy - 8, r.x0 + 22, cy + 8}, in.icon, 15,
                 in.active ? t.accent : t.text_muted);
    const float text_h = theme::text_size(ctx, font, "Ag").y;
    {
      // The label stops at the close mark.
      const Rect clip = Rect{r.x0, r.y0, close_r.x0, r.y1}.intersect(row.clip());
      Ui label = own.child("label", clip);
      theme::paint_text(label, {r.x0 + 28, cy - text_h / 2}, font,
                        in.active ? t.text : t.text_muted, shown.view());
    }
    if (resp.has_focus && r.width() > 4 && r.height() > 4) {
      const Rect f{r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2};
      const float w = std::min(1.0f, std::min(f.width(), f.height()) / 2);
      own.painter().rect_stroke(f, t.accent, w);
    }
    const Color close_bg = towards(towards(Color{0, 0, 0, 0}, t.hover, ch), t.pressed, cp);
    if (close_bg.a != 0) own.painter().rect_filled(close_r, close_bg, 4);
    const bool hovered = resp.hovered || close.hovered;
    if (in.modified && !hovered) {
      own.painter().in_current_clip().circle_filled({cx, cy}, 4,
                                                    in.active ? t.text : t.text_muted);
    } else if (in.active || hovered) {
      icons::paint(own, close_r, "x", 13, t.text_muted);
    }
  }
  if (resp.hovered || close.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
  if (close.clicked) close_request = in.index;
  widgets::hover_text(own, resp, tab_tooltip(in));
  return resp;
}

void Chrome::apply_tab_action(const TabAction& action) {
  const std::vector<folium_engine::DocId> docs = documents_.tab_documents();
  const auto index_of = [&](folium_engine::DocId id) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < docs.size(); ++i)
      if (docs[i] == id) return i;
    return std::nullopt;
  };
  switch (action.kind) {
    case TabAction::None:
      return;
    case TabAction::Close: {
      const auto i = index_of(action.doc);
      if (!i) return;
      if (host_.has_unsaved_work(*i)) {
        // The save-before-close question names the tab in front.
        host_.ask_before_closing(*i);
        return;
      }
      host_.close_tab(*i);
      return;
    }
    case TabAction::Reopen: {
      std::vector<std::string>& closed = state_.recently_closed;
      if (closed.empty()) return;
      const std::string path = closed.back();
      for (const folium_engine::DocId id : docs) {
        const auto* doc = documents_.document(id);
        if (doc && doc->path && *doc->path == path) {
          (void)documents_.bring_forward(id);
          closed.pop_back();
          return;
        }
      }
      // No tab shows the file: it opens in a tab of its own.
      documents_.open_file(path, services::Documents::When::Now);
      if (documents_.tab_documents().size() > docs.size()) {
        auto it = std::find(closed.rbegin(), closed.rend(), path);
        if (it != closed.rend()) closed.erase(std::next(it).base());
      }
      return;
    }
    case TabAction::Reveal: {
      const auto* doc = documents_.document(action.doc);
      if (!doc || !doc->path) return;
      // Made absolute, tested, and handed to the file manager off the UI thread.
      host_.reveal(*doc->path);
      return;
    }
  }
}

}  // namespace folium_ui::chrome
