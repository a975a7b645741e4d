// The Set Alternate Text dialog: the walk over the figures, the preview of each figure's
// area rendered on the UI thread once per figure change, and the one undo step that Save &
// Close applies.

#include "folium/ui/a11y/alt_text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/cos/utf8.hpp"
#include "folium/engine/document.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/ui/a11y/checker.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/shared/dialog_services.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/code_editor.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"

namespace folium_ui::a11y_ui {

namespace gui = loom_ui::gui;
using folium_engine::Edit;

namespace {

// The preview box in points. preview_frame draws the same 380 × 220 from literals of its own, so a
// new size has to be set in both places.
constexpr float kPreviewWidth = 380;
constexpr float kPreviewHeight = 220;
// Limits of the render scale, in pixels per page point. At one pixel per point, a region 1 point
// wide and high would ask for a scale of 220 and gets 32; one wider than 7600 points stays at
// 0.05, so its tile is wider than the box and preview_frame shrinks it when drawing.
constexpr float kMinScale = 0.05f;
constexpr float kMaxScale = 32;

// Converts to a pixel count without ever casting a value out of range, which would be undefined.
// The negated test also sends NaN to 0, and large values stop at the type's maximum.
std::uint32_t pixels(double value) {
  if (!(value > 0)) return 0;
  return value >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max()
                               : static_cast<std::uint32_t>(value);
}

}  // namespace

// Builds the lists that alt_body indexes with one number: texts and decorative get one entry per
// figure, in the figures' order. The figures are moved in last because the lines before still read
// them.
AltDraft AltDraft::of(folium_engine::DocId doc, std::vector<folium_a11y::alt::Figure> figures) {
  AltDraft d;
  d.doc = doc;
  for (const auto& f : figures) d.texts.push_back(f.alt.value_or(std::string()));
  d.decorative.assign(figures.size(), false);
  d.figures = std::move(figures);
  return d;
}

// Counts from 1 for the reader: current 1 of 5 figures on page index 2 gives "Figure 2 of 5 on
// page 3". The page part brings its own leading space and is empty for a figure without a page. An
// empty draft makes at() throw, so alt_body returns before calling this when there are no figures.
std::string figure_label(const AltDraft& draft) {
  const auto& figure = draft.figures.at(draft.current);
  const std::string page =
      figure.page ? i18n::fmt(i18n::t(" on page {p}"), {{"p", std::to_string(*figure.page + 1)}})
                  : std::string();
  return i18n::fmt(i18n::t("Figure {i} of {n}{page}"),
                   {{"i", std::to_string(draft.current + 1)},
                    {"n", std::to_string(draft.figures.size())},
                    {"page", page}});
}

std::optional<PreviewTile> preview_tile(const folium_render::inspect::PageInfo& page,
                                        const folium_content::Rect& bbox, float pixels_per_point) {
  // A NaN would pass through the clamps below unchanged, so a box with any non-finite edge gives
  // no tile.
  for (double v : {bbox.x0, bbox.y0, bbox.x1, bbox.y1})
    if (!std::isfinite(v)) return std::nullopt;
  const auto& box = page.visible_box;
  // The floor of 0.001 keeps the fractions in corner finite for a page box with no width or
  // height.
  const double bw = std::max<double>(box[2] - box[0], 0.001);
  const double bh = std::max<double>(box[3] - box[1], 0.001);
  const double w = page.size[0];
  const double h = page.size[1];
  // Each corner as fractions across and down the page box, turned with the page.
  const auto corner = [&](double x, double y) -> std::pair<double, double> {
    const double u = (x - box[0]) / bw;
    // User space has y going up and the view has it going down, so v is measured from the top edge
    // of the box.
    const double v = (box[3] - y) / bh;
    switch (page.rotation) {
      // A quarter turn swaps the roles of u and v. The unturned page's upper-left corner, u = 0
      // and v = 0, lands at (w, 0), the upper right of the displayed page.
      case 90: return {(1 - v) * w, u * h};
      case 180: return {(1 - u) * w, (1 - v) * h};
      case 270: return {v * w, (1 - u) * h};
      default: return {u * w, v * h};
    }
  };
  // Two opposite corners are enough, because quarter turns keep the box upright. Which of them is
  // left or upper depends on the rotation, hence the min and max below.
  const auto [ax, ay] = corner(bbox.x0, bbox.y0);
  const auto [bx, by] = corner(bbox.x1, bbox.y1);
  // A box reaching past the page is cut to it: the page is all there is to show.
  const double x0 = std::clamp(std::min(ax, bx), 0.0, w);
  const double y0 = std::clamp(std::min(ay, by), 0.0, h);
  // At least one point each way, so that the scale never divides by zero for a flat box or one
  // lying wholly off the page.
  const double rw = std::max(std::clamp(std::max(ax, bx), 0.0, w) - x0, 1.0);
  const double rh = std::max(std::clamp(std::max(ay, by), 0.0, h) - y0, 1.0);
  const double ppp = std::max<double>(pixels_per_point, 1);
  // The largest scale at which the region still fits the box both ways. A region of 200 × 100
  // points at 2 pixels per point gives min(760 / 200, 440 / 100) = 3.8, a tile of about 760 × 380
  // pixels.
  const double scale = std::clamp(std::min(kPreviewWidth * ppp / rw, kPreviewHeight * ppp / rh),
                                  static_cast<double>(kMinScale), static_cast<double>(kMaxScale));
  PreviewTile out;
  out.scale = static_cast<float>(scale);
  out.tile.x = pixels(std::floor(x0 * scale));
  out.tile.y = pixels(std::floor(y0 * scale));
  // At most the page's pixels from the tile's corner, and the preview box at the largest scale.
  const double page_w = std::ceil(w * scale), page_h = std::ceil(h * scale);
  // Measured from the rounded-down corner to the rounded-up far edge, so that a region off
  // the pixel grid keeps its last row and column.
  const double tw = std::min({std::ceil((x0 + rw) * scale) - out.tile.x, page_w - out.tile.x,
                              static_cast<double>(kPreviewWidth * kMaxScale)});
  // With y0 = 10.4, rh = 5 and scale 1 the tile starts at row 10 and ends at ceil(15.4) = 16, so
  // it has 6 rows; rounding the height alone would give 5 and lose the last one.
  const double th = std::min({std::ceil((y0 + rh) * scale) - out.tile.y, page_h - out.tile.y,
                              static_cast<double>(kPreviewHeight * kMaxScale)});
  // A region at the page's far edge can leave 0 pixels after the cut to page_w or page_h; the tile
  // still gets one.
  out.tile.width = std::max<std::uint32_t>(pixels(tw), 1);
  out.tile.height = std::max<std::uint32_t>(pixels(th), 1);
  return out;
}

// Turns the draft into edits for changed figures only, so an untouched draft gives an empty list
// and apply_alt_text adds no undo step.
std::vector<Edit> alt_edits(const AltDraft& draft) {
  std::vector<Edit> edits;
  for (std::size_t i = 0; i < draft.figures.size(); ++i) {
    const auto& figure = draft.figures[i];
    // The decorative mark wins: text typed for the same figure before it was ticked is not
    // written.
    if (i < draft.decorative.size() && draft.decorative[i]) {
      edits.emplace_back(Edit::MarkDecorative{figure.id.num});
      continue;
    }
    if (i >= draft.texts.size()) continue;
    const std::string& typed = draft.texts[i];
    const std::string listed = figure.alt.value_or(std::string());
    // White space at the ends does not count as a change, but a text that did change is written as
    // typed, ends included. Clearing "A dog" differs from the listed text and so gives an edit
    // with an empty text.
    if (folium_cos::utf8::trim_white_space(typed) == folium_cos::utf8::trim_white_space(listed))
      continue;
    edits.emplace_back(Edit::SetAltText{figure.id.num, typed});
  }
  return edits;
}

}  // namespace folium_ui::a11y_ui

namespace folium_ui {

namespace gui = loom_ui::gui;
using a11y_ui::AltDraft;
using i18n::t;

void Accessibility::start_alt_text() {
  const auto id = documents_.active();
  const folium_engine::Document* doc = id ? documents_.document(*id) : nullptr;
  if (doc == nullptr) return;
  // Comes before the new draft is assigned, since retiring the old texture needs the size kept in
  // the old draft's preview.
  drop_alt_preview();
  alt = AltDraft::of(*id, doc->figures());
  dialogs_.open("AltText");
}

void Accessibility::drop_alt_preview() {
  // Textures are retired by name and size, so this must run while the preview still holds its
  // size. update_alt_preview sets ctx_ before it makes a preview.
  if (alt.preview && ctx_)
    ctx_->textures().retire(a11y_ui::kAltFigureTexture, alt.preview->width, alt.preview->height);
  alt.preview.reset();
}

void Accessibility::apply_alt_text() {
  // The draft is emptied first, so a second call finds no document and applies nothing.
  AltDraft taken = std::exchange(alt, AltDraft{});
  // The preview went along with the taken draft, so drop_alt_preview would find nothing to retire
  // here.
  if (taken.preview && ctx_)
    ctx_->textures().retire(a11y_ui::kAltFigureTexture, taken.preview->width, taken.preview->height);
  std::vector<folium_engine::Edit> edits = a11y_ui::alt_edits(taken);
  // Spaces alone are no text for a screen reader: the user is told they were not kept,
  // rather than the dialog closing as if they had been.
  const bool blank_typed = std::ranges::any_of(taken.texts, [](const std::string& typed) {
    return !typed.empty() && folium_cos::utf8::trim_white_space(typed).empty();
  });
  if (edits.empty() && blank_typed)
    notices_.notify("Alternate text made only of spaces was not saved");
  // The figure ids belong to the draft's document while apply works on the active one. If the user
  // has switched tabs since, the edits are dropped rather than written to another document.
  if (edits.empty() || !taken.doc || documents_.active() != taken.doc) return;
  (void)documents_.apply(folium_engine::batch_of("Set alternate text", std::move(edits)));
}

// The current figure's preview, made when it shows another figure or none, while the
// draft's document is open; a figure that cannot be shown is tried again next frame.
void Accessibility::update_alt_preview(gui::Context& ctx) {
  ctx_ = &ctx;
  if (alt.preview) {
    // Asked for every frame it is shown, so that the texture registry keeps it.
    const auto held = ctx.textures().get(a11y_ui::kAltFigureTexture, alt.preview->width,
                                         alt.preview->height);
    // The preview is reused only while it shows the current figure and the registry still holds
    // the very texture it names; otherwise it is dropped and rendered anew.
    if (alt.preview->figure == alt.current && held && *held == alt.preview->texture) return;
    drop_alt_preview();
  }
  const folium_engine::Document* doc = alt.doc ? documents_.document(*alt.doc) : nullptr;
  if (doc == nullptr) return;
  const auto& figure = alt.figures[alt.current];
  // A figure without a page or an area has nothing to render. The preview stays empty and
  // preview_frame says so.
  if (!figure.page || !figure.bbox || *figure.page >= doc->info.pages.size()) return;
  const auto tile = a11y_ui::preview_tile(doc->info.pages[*figure.page], *figure.bbox,
                                          gui::window_pixels_per_point());
  if (!tile) return;
  folium_render::raster::PageRenderer renderer(doc->bytes, doc->render);
  folium_render::raster::RenderRequest request;
  request.page = *figure.page;
  request.scale = tile->scale;
  request.tile = tile->tile;
  const auto rendered = renderer.render(request);
  if (rendered.error || rendered.width == 0 || rendered.height == 0) return;
  const gui::ImageView image(static_cast<int>(rendered.width), static_cast<int>(rendered.height),
                             rendered.pixels.bytes());
  ctx.textures().retire(a11y_ui::kAltFigureTexture, image.width, image.height);
  void* handle = ctx.textures().put(a11y_ui::kAltFigureTexture, image);
  if (handle == nullptr) return;
  // The figure's index and the handle are what the next frame compares to decide whether to render
  // again.
  alt.preview = a11y_ui::AltPreview{alt.current, image.width, image.height, handle};
}

namespace {

// The preview area of exactly 380 × 220 points in its rounded frame: the picture fitted and
// centred, never more than 2 points per pixel, or "No preview".
void preview_frame(dialogs::Column& col, const std::optional<a11y_ui::AltPreview>& preview) {
  gui::Context& ctx = col.ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  constexpr float kMargin = 8;
  // The frame is 396 × 236 points: the preview area plus 8 points on every side.
  const gui::Rect frame{col.x(), col.y, col.x() + 380 + 2 * kMargin, col.y + 220 + 2 * kMargin};
  col.ui.painter().rect_filled(frame, tokens.surface, 6);
  const gui::Rect area{frame.x0 + kMargin, frame.y0 + kMargin, frame.x1 - kMargin, frame.y1 - kMargin};
  if (preview && preview->width > 0 && preview->height > 0) {
    // A picture of 760 × 380 pixels gets min(0.5, 0.58, 2) = 0.5 and is drawn 380 × 190, with 15
    // points free above and below. One of 100 × 50 would fit at 3.8 but stops at 2, so it is not
    // blown up into a blur.
    const float fit = std::min({380.0f / static_cast<float>(preview->width),
                                220.0f / static_cast<float>(preview->height), 2.0f});
    const float w = static_cast<float>(preview->width) * fit;
    const float h = static_cast<float>(preview->height) * fit;
    const float x = (area.x0 + area.x1 - w) / 2;
    const float y = (area.y0 + area.y1 - h) / 2;
    col.ui.painter().image(preview->texture, {x, y, x + w, y + h});
  } else {
    const theme::FontId font = theme::proportional(13);
    const std::string none(t("No preview"));
    const auto size = theme::text_size(ctx, font, none);
    const gui::Vec2 at{(area.x0 + area.x1 - size.x) / 2, (area.y0 + area.y1 - size.y) / 2};
    theme::paint_text(col.ui, at, font, tokens.text_muted, none);
    (void)col.ui.interact("alt-no-preview", {at.x, at.y, at.x + size.x, at.y + size.y},
                          gui::Role::Label, none, gui::Sense{false, false, false});
  }
  col.y = frame.y1 + 8;
}

// Previous and Next beside Save & Close and Cancel; texts typed for one figure stay in the
// draft while the user moves to others.
float alt_buttons(dialogs::Column& col, AltDraft& alt, dialogs::DialogOutcome& outcome) {
  gui::Ui& ui = col.ui;
  const float y = col.y;
  // Each arrow has a child Ui of its own, so that disabling one at the end of the list leaves the
  // other controls enabled.
  gui::Ui back = ui.child("alt-previous", ui.rect());
  back.set_enabled(alt.current > 0);
  if (icons::button(back, {col.x(), y + 2}, "chevron-left", 26, false, t("Previous figure")).clicked &&
      alt.current > 0)
    --alt.current;
  gui::Ui next = ui.child("alt-next", ui.rect());
  // Adding 1 to current rather than taking 1 from the size keeps the test right for an empty list,
  // where the subtraction would wrap.
  next.set_enabled(alt.current + 1 < alt.figures.size());
  if (icons::button(next, {col.x() + 30, y + 2}, "chevron-right", 26, false, t("Next figure")).clicked &&
      alt.current + 1 < alt.figures.size())
    ++alt.current;
  const auto pressed = col.buttons({{t("Save & Close"), true}, {t("Cancel")}});
  // Index 0 is Save & Close. The draft is applied in a step that runs after the dialog has closed;
  // Cancel closes without queuing that step.
  if (pressed == std::optional<std::size_t>(0))
    outcome.then(dialogs::Stage::AfterClose,
                 [](dialogs::StepContext& c) { c.services.apply_alt_text(); });
  if (pressed) outcome.close = true;
  return col.y - ui.rect().y0;
}

}  // namespace

float Accessibility::alt_body(gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  dialogs::Column col{ui, ui.rect().y0};
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  col.title(t("Set Alternate Text"));
  // Must return here: with no figures, size() - 1 below would wrap and the lists would be read out
  // of range.
  if (alt.figures.empty()) {
    (void)col.text(t("This document has no tagged figures."), dialogs::body_font(ui.ctx()),
                   tokens.text_muted);
    col.space(10);
    if (col.buttons({{t("Close"), true}})) outcome.close = true;
    return col.y - ui.rect().y0;
  }
  alt.current = std::min(alt.current, alt.figures.size() - 1);
  update_alt_preview(ui.ctx());
  (void)col.text(a11y_ui::figure_label(alt), dialogs::body_font(ui.ctx()), tokens.text_muted);
  col.space(6);
  preview_frame(col, alt.preview);
  // Fixed before the arrows are drawn, because alt_buttons may change alt.current; the text and
  // the tick belong to the figure shown in this frame.
  const std::size_t i = alt.current;
  bool decorative = alt.decorative[i];
  {
    gui::Ui text_part = ui.child("alt-text", ui.rect());
    // Ticking the box only disables the field. The typed text stays in the draft and is used again
    // once the box is cleared.
    text_part.set_enabled(!decorative);
    dialogs::Column part{text_part, col.y};
    (void)part.text(t("Alternate text"), dialogs::body_font(ui.ctx()), tokens.text);
    part.space(2);
    const float h = widgets::code_editor_height(ui.ctx(), 3, true);
    const std::string label(t("Alternate text"));
    (void)widgets::code_editor(text_part, {col.x(), part.y, col.x() + 380, part.y + h},
                               "alt-text-field", t("Describe the figure"), alt.texts[i],
                               std::size_t{1} << 30, widgets::field_clipboard(ui.ctx()),
                               widgets::EditorLook{label, true});
    col.y = part.y + h + 6;
  }
  gui::Ui check = ui.child("alt-decorative", ui.rect());
  col.y = widgets::toggle(check, {col.x(), col.y}, true,
                          widgets::CheckBox{&decorative, std::string(t("Decorative figure"))},
                          std::uint8_t{3})
              .rect.y1;
  // The check box is drawn after the text field, so a click on it enables or disables the field
  // from the next frame on.
  alt.decorative[i] = decorative;
  col.space(10);
  return alt_buttons(col, alt, outcome);
}

}  // namespace folium_ui
