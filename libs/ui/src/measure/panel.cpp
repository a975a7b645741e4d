// The measuring panel of the tools side panel: the tool buttons, the reading of the
// measurement drawn or picked, the label, snapping, the drawing scale with its viewport,
// the saved measurements and their export. What its controls ask for is carried out once
// the whole panel is drawn.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/measure/family.hpp"
#include "folium/ui/measure/measure_ui.hpp"
#include "folium/ui/shared/panel_parts.hpp"
#include "folium/ui/look/regional.hpp"

namespace folium_ui::measure_ui {

namespace {

namespace gui = loom_ui::gui;
using gui::Rect;
using gui::Ui;
using gui::Vec2;
using panels::Column;

constexpr theme::Color kRed{190, 50, 50, 255};
constexpr theme::Color kAmber{190, 120, 30, 255};
constexpr float kGap = 6;
constexpr float kFieldHeight = 30;

std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return folium_ui::decimals::shown(buf);
}

// Leaves 4 below the text, so callers stack labels without spacing of their own.
float text_label(Column& col, std::string_view text, theme::Color color,
                 const theme::FontId& font = theme::proportional(13)) {
  const float h = panels::label(col, text, font, color, std::nullopt);
  col.space(4);
  return h;
}

void separator(Column& col, const theme::Tokens& tokens) {
  col.space(4);
  col.ui.painter().line({col.x0(), col.y}, {col.x0() + col.width(), col.y}, tokens.border, 1);
  col.space(6);
}

// A checkbox row at the column's y; gives its right edge.
float check(Column& col, float x, bool& value, std::string_view text) {
  // The column's y is left alone, which lets two boxes share one row; the caller moves down by
  // kFieldHeight after the last of them.
  const auto r = widgets::toggle(col.ui, {x, col.y}, true, widgets::CheckBox{&value, std::string(text)},
                                 std::uint8_t{3});
  return r.rect.x1;
}

// What the panel's controls asked for, carried out after it is drawn.
struct Requests {
  // Empty unless a tool button or the calibration button was clicked; panel_body acts on it after
  // carry_out.
  std::optional<Tool> tool;
  bool apply_scale = false;
  // An index into the listing's measurements, not an annotation number. It is good for the listing
  // it was drawn from, so carry_out uses it in the same pass.
  std::optional<std::size_t> picked;
  bool export_csv = false;
};

// Turns the panel's fields into an edit and queues it; the document itself is const here. Each
// early return comes before the queue is touched, so a failure leaves a waiting edit in place.
void apply_scale(MeasureView& view, canvas::DocView& dv, const folium_engine::Document& doc) {
  const std::size_t page = static_cast<std::size_t>(dv.page);
  // Guards the index into the page list below; an unsigned page past the end has nothing to apply
  // to.
  if (page >= doc.info.pages.size()) return;
  const auto& info = doc.info.pages[page];
  // Two view points one page point apart, in user space, are the known length for the calibration.
  // The real length given for them is the real distance divided by the page distance: 72 points
  // for 1 inch gives 1/72, about 0.0139 inch per point.
  auto ends = doc.measurement_to_user(page, {{0.0, 0.0}, {1.0, 0.0}});
  if (!ends || ends->size() != 2) {
    // The conversion can also succeed with a wrong number of points; there is no error to describe
    // then, so a fixed text is shown.
    view.message = ends ? std::string(i18n::t("the document can't be read"))
                        : i18n::describe(ends.error());
    return;
  }
  auto scale = folium_measure::Scale::calibrate((*ends)[0], (*ends)[1],
                                                view.real_distance / view.page_distance, view.unit,
                                                view.decimals);
  if (!scale) {
    view.message = i18n::describe(scale.error());
    return;
  }
  // The corners are in displayed page points, from the top-left. With the entire page off, x 100
  // and width 50 give the sides 100 and 150.
  double x0 = 0, y0 = 0, x1 = info.size[0], y1 = info.size[1];
  if (!view.entire_page) {
    x0 = view.viewport_x;
    y0 = view.viewport_y;
    x1 = view.viewport_x + view.viewport_width;
    y1 = view.viewport_y + view.viewport_height;
  }
  // User space may run the other way from the view, so neither corner can be taken as the lower
  // one. On an unrotated page 792 high with its box at the origin, view y 0 and 100 become 792 and
  // 692; low and high put them in order as 692 and 792.
  const auto a = info.view_to_user(static_cast<float>(x0), static_cast<float>(y0));
  const auto b = info.view_to_user(static_cast<float>(x1), static_cast<float>(y1));
  // A corner that is not a number gives way to the other.
  const auto low = [](double p, double q) { return std::isnan(p) ? q : std::isnan(q) ? p : std::min(p, q); };
  const auto high = [](double p, double q) { return std::isnan(p) ? q : std::isnan(q) ? p : std::max(p, q); };
  folium_engine::Edit::SetMeasurementScale e;
  e.page = page;
  e.viewport = {low(a.first, b.first), low(a.second, b.second), high(a.first, b.first),
                high(a.second, b.second)};
  e.viewport_name = view.viewport_name;
  e.scale = std::move(*scale);
  // Assigning replaces an edit that was still waiting.
  dv.queued_edit = folium_engine::Edit{std::move(e)};
}

// The fields of the drawing scale from the scale in force where one inch of the displayed
// page starts; left as they are when any step fails.
void prefill(MeasureView& view, const folium_engine::Document& doc, std::size_t page,
             units::Unit unit) {
  // 72 points are one inch. The two ends go through the same conversion as measured points, so
  // page rotation is taken into account.
  auto ends = doc.measurement_to_user(page, {{0.0, 0.0}, {72.0, 0.0}});
  if (!ends || ends->size() != 2) return;
  auto scale = doc.measurement_scale_or(page, (*ends)[0], default_scale(unit));
  if (!scale) return;
  // Measuring the inch with the scale in force gives the real distance that belongs to 72 page
  // points, in the scale's own unit; the pair then reads as "72 pt = that distance".
  auto r = folium_measure::reading(folium_measure::MeasureKind::Distance, *ends, *scale);
  if (!r) return;
  // The fields are first written here, after the last step that can fail, so they are never left
  // half changed.
  view.page_distance = 72.0;
  view.real_distance = r->value;
  view.unit = scale->unit;
  view.decimals = scale->precision;
}

// The saved measurements' list, at most 140 points tall, scrolled by the wheel.
void measurement_list(Column& col, const folium_measure::Listing& listing, Requests& requests) {
  // An empty list takes no height and leaves the column where it was.
  if (listing.measurements.empty()) return;
  const float row_h = 30;
  const float full = row_h * static_cast<float>(listing.measurements.size());
  // Three rows give 90 and are shown whole; ten rows give 300 and are held to 140.
  const Rect area{col.x0(), col.y, col.x0() + col.width(), col.y + std::min(full, 140.0f)};
  auto& ctx = col.ui.ctx();
  // Kept in the context's memory under this id, since the panel's own locals last for a single
  // frame; the reference is changed in place.
  float& scroll = ctx.memory<float>(gui::derive_id(col.ui.id(), "measurement-list"));
  if (area.contains(ctx.mouse())) scroll -= ctx.wheel_points().y;
  // Clamped on each frame and not just when the wheel turns, because the list may have become
  // shorter. Ten rows of 30 in 140 can scroll by 160 at most; a list that fits is held at 0.
  scroll = std::clamp(scroll, 0.0f, std::max(full - area.height(), 0.0f));
  Ui inner = col.ui.child("measurement-list", area);
  const std::string page_word(i18n::t("Page"));
  float y = area.y0 - scroll;
  for (std::size_t i = 0; i < listing.measurements.size(); ++i, y += row_h) {
    // Rows wholly outside the area are skipped without text or interaction. The loop's own step
    // still moves y on, so the rows after them keep their places.
    if (y + row_h < area.y0 || y > area.y1) continue;
    const auto& m = listing.measurements[i];
    // Page indexes count from 0, the shown numbers from 1.
    std::string text = page_word + " " + std::to_string(m.page_index + 1) + ": " +
                       shown_reading(m.reading.value_text) + " " + m.label;
    const Rect row{area.x0, y, area.x1, y + row_h - 2};
    // The index makes each row's id differ, even when two measurements have the same text.
    const std::string salt = "measurement:" + std::to_string(i);
    const auto r = inner.interact(salt.c_str(), row, gui::Role::Button, text);
    const theme::Tokens t = theme::Tokens::get(ctx);
    if (r.hovered) inner.painter().rect_filled(row, t.hover, 4);
    widgets::row_text(inner, row.x0 + 6, (row.y0 + row.y1) / 2, text, theme::proportional(13), t.text,
                      row.width() - 12);
    if (r.clicked) requests.picked = i;
  }
  col.y = area.y1 + kGap;
}

// The three tools, each shown selected while it is the pages' tool.
void tool_buttons(Column& col, Ui& ui, const std::optional<Tool>& active, Requests& requests) {
  float x = col.x0();
  float h = 0;
  // Calibrate is a tool as well but has its button in drawing_scale, so none of these three shows
  // as selected while it is active.
  for (const auto& [tool, text] : {std::pair{Tool{Tool::Distance}, i18n::t("Distance")},
                                  std::pair{Tool{Tool::Perimeter}, i18n::t("Perimeter")},
                                  std::pair{Tool{Tool::Area}, i18n::t("Area")}}) {
    const auto r = widgets::selectable(ui, {x, col.y}, text, active == tool);
    if (r.clicked) requests.tool = tool;
    x = r.rect.x1 + 4;
    h = std::max(h, r.rect.height());
  }
  // The row is as high as its tallest button, whatever the language or font makes of the texts.
  col.y += h + kGap;
}

// The panel of one open document as it is drawn, section by section; what its controls ask
// for is gathered in `requests`.
struct PanelBody {
  // Serves just as the unit of the default scale in prefill. The members after it are references,
  // so a body must not outlive the panel_body call that made it.
  units::Unit units;
  services::Workspace& workspace;
  Ui& ui;
  Column& col;
  const theme::Tokens& tokens;
  canvas::DocView& dv;
  MeasureView& view;
  Requests& requests;
  const folium_engine::Document& doc;

  // The saved measurements listed again after an edit, and the scale's fields filled from
  // the page shown when it changes.
  void refresh() {
    // A listing that fails is stored as its error with the generation already noted, so the
    // document isn't read again on each frame. After this the optional holds a value, which saved
    // and carry_out rely on when they dereference it.
    if (!view.listing || view.listing_generation != doc.generation) {
      view.listing_generation = doc.generation;
      if (auto listed = doc.measurements()) {
        view.listing = std::move(*listed);
      } else {
        view.listing = std::move(listed.error());
      }
    }
    const std::size_t page = static_cast<std::size_t>(dv.page);
    // The fields are filled on a change of page and not on each frame, otherwise what the user
    // types would be overwritten at once. The page is noted before prefill, so a failed fill isn't
    // repeated.
    if (view.scale_page != page) {
      // Set just for the first page seen; a name the user has entered is kept when the page
      // changes.
      if (!view.scale_page) view.viewport_name = std::string(i18n::t("Drawing scale"));
      view.scale_page = page;
      prefill(view, doc, page, units);
    }
  }

  // The hints, the reading of the measurement and its label.
  void reading() {
    text_label(col, i18n::t("Click vertices. Enter or double-click finishes a perimeter or area. "
                            "Click the first point to close an area."),
               tokens.text_muted, theme::proportional(12));
    text_label(col, i18n::t("Shift constrains to 45 degrees. Backspace removes a vertex. Escape cancels."),
               tokens.text_muted, theme::proportional(12));
    separator(col, tokens);
    text_label(col, i18n::t("Measurement information"), tokens.text, theme::semibold(13));
    // The reading comes from page_step while a measurement is drawn, or from carry_out when a
    // saved one is picked.
    if (!view.reading) {
      text_label(col, i18n::t("Click the first point to begin."), tokens.text_muted);
    } else {
      const auto& r = *view.reading;
      text_label(col, shown_reading(r.value_text), tokens.text, theme::semibold(16));
      text_label(col, "X: " + fixed(r.delta[0], 3) + "   Y: " + fixed(r.delta[1], 3), tokens.text);
      text_label(col, std::string(i18n::t("Angle")) + ": " + fixed(r.angle, 2) + "\u00b0", tokens.text);
      if (view.scale) text_label(col, view.scale->ratio, tokens.text_muted);
    }
    // Edited in place: the view's label is the text field's own storage.
    text_row(i18n::t("Label"), view.label);
  }

  // A row of `word` and a text field of up to 128 bytes after it, editing `value`.
  void text_row(std::string_view word, std::string& value) {
    const float w = theme::text_size(ui.ctx(), theme::proportional(13), word).x;
    widgets::row_text(ui, col.x0(), col.y + kFieldHeight / 2, word, theme::proportional(13), tokens.text, w);
    (void)widgets::text_field(ui, {col.x0() + w + kGap, col.y, col.x0() + w + kGap + 130, col.y + kFieldHeight},
                              word, value, 128);
    col.y += kFieldHeight + kGap;
  }

  void snapping() {
    auto& ctx = ui.ctx();
    // The boxes write straight into the view, and page_step uses the new values the next time it
    // runs.
    check(col, col.x0(), view.snap, i18n::t("Snap to drawing"));
    col.y += kFieldHeight;
    // The options are hidden, not reset, and have their old values when snapping is turned on
    // again.
    if (!view.snap) return;
    // The second box of each pair starts at the middle of the column; y moves on once for both.
    const float half = col.x0() + col.width() / 2;
    check(col, col.x0(), view.snap_options.endpoints, i18n::t("Endpoints"));
    check(col, half, view.snap_options.midpoints, i18n::t("Midpoints"));
    col.y += kFieldHeight;
    check(col, col.x0(), view.snap_options.intersections, i18n::t("Intersections"));
    check(col, half, view.snap_options.paths, i18n::t("Paths"));
    col.y += kFieldHeight;
    // The sensitivity is a distance on the screen, which snap_candidate divides by the zoom to get
    // page points.
    const std::string_view word = i18n::t("Sensitivity");
    const float w = theme::text_size(ctx, theme::proportional(13), word).x;
    widgets::row_text(ui, col.x0(), col.y + kFieldHeight / 2, word, theme::proportional(13), tokens.text, w);
    (void)widgets::drag_value(ui, {col.x0() + w + kGap, col.y, col.x0() + w + kGap + 90, col.y + kFieldHeight},
                              word, view.sensitivity, 1, 20, 0.1, 1, "");
    col.y += kFieldHeight + kGap;
  }

  // The drawing scale: page and real distance, unit and decimals, and calibration.
  void drawing_scale() {
    auto& ctx = ui.ctx();
    text_label(col, i18n::t("Drawing scale"), tokens.text, theme::semibold(13));
    {
      const theme::FontId font = theme::proportional(13);
      float x = col.x0();
      widgets::row_text(ui, x, col.y + kFieldHeight / 2, "pt", font, tokens.text, 20);
      x += 20;
      (void)widgets::drag_value(ui, {x, col.y, x + 90, col.y + kFieldHeight}, i18n::t("Page distance"),
                                view.page_distance, 1e-6, 1e9, 0.1, 3, "");
      x += 90 + kGap;
      widgets::row_text(ui, x, col.y + kFieldHeight / 2, "=", font, tokens.text, 12);
      x += 12 + kGap;
      (void)widgets::drag_value(ui, {x, col.y, x + 90, col.y + kFieldHeight}, i18n::t("Real distance"),
                                view.real_distance, 1e-6, 1e12, 0.01, 3, "");
      col.y += kFieldHeight + kGap;
    }
    {
      const theme::FontId font = theme::proportional(13);
      const std::string_view word = i18n::t("Unit");
      float x = col.x0();
      const float w = theme::text_size(ctx, font, word).x;
      widgets::row_text(ui, x, col.y + kFieldHeight / 2, word, font, tokens.text, w);
      x += w + kGap;
      (void)widgets::text_field(ui, {x, col.y, x + 64, col.y + kFieldHeight}, word, view.unit, 12);
      x += 64 + 2 * kGap;
      const std::string decimals_word = std::string(i18n::t("Decimals")) + " ";
      const float dw = theme::text_size(ctx, font, decimals_word).x;
      widgets::row_text(ui, x, col.y + kFieldHeight / 2, decimals_word, font, tokens.text, dw);
      x += dw;
      // The field edits an int while the view keeps one byte. The clamp comes before the
      // narrowing, so a -1 would become 0 and not 255.
      int decimals = view.decimals;
      (void)widgets::number_field(ui, {x, col.y, x + 56, col.y + kFieldHeight}, i18n::t("Decimals"),
                                  decimals, 0, 6, "");
      view.decimals = static_cast<std::uint8_t>(std::clamp(decimals, 0, 6));
      col.y += kFieldHeight + kGap;
    }
    // Recorded and not acted on here, as choosing a tool cancels the points in the view that the
    // rest of the panel still draws from.
    if (widgets::pill_button(ui, {col.x0(), col.y}, i18n::t("Calibrate from two points"), false).clicked)
      requests.tool = Tool{Tool::Calibrate};
    col.y += widgets::pill_size(0).y + kGap;
  }

  // Where the scale applies: the entire page or a viewport, its name, and the button that
  // applies it.
  void viewport() {
    auto& ctx = ui.ctx();
    check(col, col.x0(), view.entire_page, i18n::t("Entire page"));
    col.y += kFieldHeight;
    if (!view.entire_page) {
      text_label(col, i18n::t("Viewport rectangle in page points (x, y, width, height)"), tokens.text_muted,
                 theme::proportional(12));
      // Each word is paired with a pointer to the view's field, so the loop edits the view
      // directly. The rectangle is in displayed page points; apply_scale converts it to user
      // space.
      const std::pair<std::string_view, double*> fields[] = {
          {i18n::t("X"), &view.viewport_x},
          {i18n::t("Y"), &view.viewport_y},
          {i18n::t("Width"), &view.viewport_width},
          {i18n::t("Height"), &view.viewport_height}};
      const theme::FontId font = theme::proportional(13);
      for (const auto& [word, value] : fields) {
        const std::string prefix = std::string(word) + ": ";
        // At least 60 wide, so the fields line up under each other while their words fit in that
        // width.
        const float w = std::max(theme::text_size(ctx, font, prefix).x, 60.0f);
        widgets::row_text(ui, col.x0(), col.y + kFieldHeight / 2, prefix, font, tokens.text, w);
        (void)widgets::drag_value(ui, {col.x0() + w, col.y, col.x0() + w + 100, col.y + kFieldHeight}, word,
                                  *value, 0, 1e9, 1, 2, "");
        col.y += kFieldHeight + 2;
      }
      col.y += kGap;
    }
    text_row(i18n::t("Viewport"), view.viewport_name);
    // Stays empty when there is no security summary or it grants full access; the permission bits
    // are passed on just for a restricted document.
    std::optional<std::uint32_t> bits;
    if (const auto security = doc.security_summary(); security && !security->full_access)
      bits = security->permissions;
    // A child of its own, so that disabling it leaves the rest of the panel usable.
    Ui row = ui.child("apply-scale", {col.x0(), col.y, col.x0() + col.width(), col.y + 30});
    row.set_enabled(canvas::permissions_from(doc.editor.has_value(), bits).annotate);
    // The enabled state is tested next to the click, so a click on the disabled button asks for
    // nothing.
    if (widgets::pill_button(row, {col.x0(), col.y}, i18n::t("Apply scale"), true).clicked && row.enabled())
      requests.apply_scale = true;
    col.y += widgets::pill_size(0).y + kGap;
  }

  // The saved measurements, those that cannot be read, and their export.
  void saved() {
    // Needs refresh to have run: the optional is dereferenced without a test.
    if (const auto* error = std::get_if<folium_engine::EditError>(&*view.listing)) {
      text_label(col, i18n::describe(*error), kRed);
    } else {
      const auto& listing = std::get<folium_measure::Listing>(*view.listing);
      text_label(col, std::string(i18n::t("Saved measurements")) + ": " +
                          std::to_string(listing.measurements.size()),
                 tokens.text);
      if (!listing.unsupported.empty()) {
        const std::string text = std::string(i18n::t("Unsupported measurements")) + ": " +
                                 std::to_string(listing.unsupported.size());
        // Taken before the label moves the column, so that the hover area below covers exactly the
        // label's height over the column's full width.
        const float y0 = col.y;
        text_label(col, text, kAmber);
        const std::string page_word(i18n::t("Page"));
        std::string tip;
        // One line for each unreadable measurement, with its page and the reason, joined without a
        // trailing line break.
        for (const auto& u : listing.unsupported) {
          if (!tip.empty()) tip += "\n";
          tip += page_word + " " + std::to_string(u.page_index + 1) + ": " + u.message;
        }
        const auto hover = ui.interact("unsupported-measurements", {col.x0(), y0, col.x0() + col.width(), col.y},
                                       gui::Role::Label, text, gui::Sense{false, false, false});
        widgets::hover_text(ui, hover, tip);
      }
      measurement_list(col, listing, requests);
    }
    // Outside the branches above, so the button is there even when the listing failed.
    if (widgets::pill_button(ui, {col.x0(), col.y}, i18n::t("Export measurements as CSV"), false).clicked)
      requests.export_csv = true;
    col.y += widgets::pill_size(0).y + kGap;
  }

  // What the controls asked for, in a fixed order, now that the panel is drawn.
  void carry_out() {
    // Comes before the pick, because apply_scale takes the page from the document view and
    // go_to_page may change it.
    if (requests.apply_scale) apply_scale(view, dv, doc);
    if (requests.picked) {
      const auto* listing = std::get_if<folium_measure::Listing>(&*view.listing);
      // The index is checked again against the listing as it is now, before it is used.
      if (listing != nullptr && *requests.picked < listing->measurements.size()) {
        const auto& m = listing->measurements[*requests.picked];
        dv.go_to_page(m.page_index);
        dv.selected_comment = std::pair<std::uint64_t, std::uint64_t>{m.page_index, m.annot_index};
        // The saved reading and its scale take the place of the live ones, so the information
        // section shows the picked measurement the next time it is drawn.
        view.reading = m.reading;
        view.scale = m.scale;
        workspace.choose_select();
      }
    }
  }
};

}  // namespace

}  // namespace folium_ui::measure_ui

namespace folium_ui {

// Draws from `top` downwards and returns the y where the content ends, on the early returns too;
// panel works out the scroll range from it.
float Measuring::panel_body(loom_ui::gui::Ui& ui, float top) {
  using namespace measure_ui;
  Column col(ui);
  col.y = top;
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const auto id = documents_.active();
  // No active document and a document without a view are handled alike, with the hint below.
  canvas::DocView* dv = id ? documents_.view(*id) : nullptr;
  if (dv == nullptr) {
    text_label(col, i18n::t("Open a PDF to measure it."), tokens.text_muted);
    return col.y;
  }
  // The state is kept per document, so placed points, scale fields and messages of one don't show
  // up in another.
  MeasureView& view = tools_[dv->doc];
  Requests requests;
  const auto active = active_tool();
  tool_buttons(col, ui, active, requests);
  const folium_engine::Document* doc = documents_.document(dv->doc);
  if (doc == nullptr) return col.y;

  PanelBody body{prefs_.preferences().units, workspace_, ui, col, tokens, *dv, view, requests,
                 *doc};
  // First of the sections: the listing and the scale's fields have to be current before they are
  // drawn.
  body.refresh();
  body.reading();
  separator(col, tokens);
  body.snapping();
  separator(col, tokens);
  body.drawing_scale();
  body.viewport();
  // A message set by apply_scale in carry_out comes after this line and is seen when the panel is
  // next drawn.
  if (view.message) text_label(col, *view.message, kRed);
  separator(col, tokens);
  body.saved();
  body.carry_out();
  // Choosing a tool and exporting may change the view and the tool: they come last.
  if (requests.tool) {
    // The points go before the new tool is chosen, so pressing the button of the active tool
    // starts the measurement over as well.
    view.cancel();
    choose(*requests.tool);
  }
  if (requests.export_csv) export_csv();
  return col.y;
}

void Measuring::panel(loom_ui::gui::Ui& ui) {
  using namespace measure_ui;
  auto& ctx = ui.ctx();
  const Rect area = ui.rect();
  float& scroll = ctx.memory<float>(gui::derive_id(ui.id(), "measure-panel-scroll"));
  if (area.contains(ctx.mouse())) scroll -= ctx.wheel_points().y;
  Ui inner = ui.child("measure-panel", area);
  // The content's height isn't known yet, so just the upper end is held here: a scroll below 0
  // would open a gap above the first row.
  const float start = area.y0 - std::max(scroll, 0.0f);
  const float end = panel_body(inner, start);
  // Now that the height is known, the scroll is held to it for the next frame. Content 900 tall in
  // an area of 600 can scroll by 300; content that fits goes back to 0. The difference of end and
  // start doesn't depend on the scroll itself.
  scroll = std::clamp(scroll, 0.0f, std::max(end - start - area.height(), 0.0f));
}


}  // namespace folium_ui
