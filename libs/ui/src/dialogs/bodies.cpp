// The dialog bodies the host draws itself: Revert, Recovery and Create PDF from images,
// with the registration of those and of About, Shortcuts, Preferences and Properties; the
// Properties row.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "dialogs/parts.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/shared/image_import.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/dialogs/properties.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::dialogs {

using i18n::fmt;
using i18n::t;




namespace {

float draw_revert(Ui& ui, Host& host, DialogOutcome& outcome) {
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  Column col{ui, ui.rect().y0};
  std::string name;
  if (const auto id = host.services.documents.active()) {
    if (const auto* doc = host.services.documents.document(*id)) name = doc->name;
  }
  col.title(t("Revert"));
  col.text(fmt(t("Revert to the previously saved version of \u201c{name}\u201d? Changes since "
                 "then can't be undone afterwards."),
               {{"name", name}}),
           body_font(ui.ctx()), tokens.text);
  col.space(12);
  return col.confirm_or_cancel(outcome, Stage::WhileOpen, revert_step(), {t("Revert"), true});
}

float draw_recovery(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Column col{ui, ui.rect().y0};
  col.header("clock-3", tokens.accent, t("Recover unsaved documents?"), theme::semibold(18));
  col.space(6);
  col.text(t("Folium didn't shut down normally. These documents had changes that were "
             "autosaved:"),
           body_font(ctx), tokens.text);
  col.space(8);
  // The grid "recoverable": the names' column as wide as the widest name.
  const std::vector<RecoveryRow> list = host.operations.recovery_copies
                                            ? host.operations.recovery_copies()
                                            : std::vector<RecoveryRow>{};
  const theme::FontId name_font = theme::medium(13);
  float name_width = 0;
  for (const auto& meta : list)
    name_width = std::max(name_width, widgets::text_width(ctx, meta.name, name_font));
  name_width = std::min(name_width, col.width() * 0.6f);
  const std::int64_t now = host.now ? host.now() : 0;
  Ui grid = ui.child("recoverable", Rect{col.x(), col.y, ui.rect().x1, ui.rect().y1});
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& meta = list[i];
    Ui row = grid.child(static_cast<std::uint64_t>(i + 1), grid.rect());
    const float age_x = col.x() + name_width + 18;
    Ui name_ui = row.child("name", Rect{col.x(), col.y, age_x - 18, ui.rect().y1});
    const auto n =
        widgets::wrapped_text(name_ui, {col.x(), col.y}, meta.name, name_font, tokens.text, true);
    // A saved time beyond the signed range lies in the future.
    const auto saved = static_cast<std::int64_t>(
        std::min<std::uint64_t>(meta.saved_at, static_cast<std::uint64_t>(INT64_MAX)));
    std::string age = age_text(now, saved);
    if (meta.encrypted) age += t(" \u00b7 password-protected");
    Ui age_ui = row.child("age", Rect{age_x, col.y, ui.rect().x1, ui.rect().y1});
    const auto a = widgets::wrapped_text(age_ui, {age_x, col.y}, age, body_font(ctx),
                                         tokens.text_muted, false);
    col.y = std::max(n.rect.y1, a.rect.y1) + 6;
  }
  return dialog_footer(ui, col.y, host, outcome) - ui.rect().y0;
}

// The create-from-images dialog's Create: the waiting import becomes a document. Taken out of
// its slot first, so that a second Create makes nothing.
void create_from_import(Host& host) {
  auto* pending = host.draft<create_ui::ImageImport>("CreateImages");
  if (pending == nullptr) return;
  create_ui::ImageImport import = std::move(*pending);
  host.drafts.drop("CreateImages");
  const auto dpi = create_ui::resolution(import);
  if (host.operations.create_from_images)
    host.operations.create_from_images(std::move(import.files), dpi);
}

// "Create PDF from images": how the page size of each picture is found, then Create or
// Cancel. Without a pending import the dialog closes itself.
float draw_create_images(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Column col{ui, ui.rect().y0};
  col.text(t("Create PDF from images"), theme::semibold(18), tokens.text);
  auto* pending = host.draft_or_close<create_ui::ImageImport>("CreateImages", outcome);
  if (pending == nullptr) return col.y - ui.rect().y0;
  create_ui::ImageImport& import = *pending;
  col.space(6);
  col.text(fmt(t("Selected image files: {count}"), {{"count", std::to_string(import.files.size())}}),
           body_font(ctx), tokens.text);
  col.space(8);
  using Choice = create_ui::ResolutionChoice;
  const auto radio = [&](Choice value, std::string_view label) {
    Ui row = ui.child(static_cast<std::uint64_t>(value) + 1, ui.rect());
    const auto r = widgets::radio_value(row, {col.x(), col.y}, import.choice, value, t(label));
    col.y = r.rect.y1 + 4;
  };
  radio(Choice::ImageResolution, "Use image resolution");
  col.text(t("Use each image's embedded DPI; use 72 DPI when it is absent."), small_font(ctx),
           tokens.text_muted);
  col.space(4);
  radio(Choice::OnePointPerPixel, "Use 72 DPI (one point per pixel)");
  radio(Choice::Custom, "Use custom DPI");
  {
    Ui field = ui.child("custom-dpi", ui.rect());
    field.set_enabled(import.choice == Choice::Custom);
    int dpi = static_cast<int>(std::lround(std::clamp(import.dpi, 1.0, 1200.0)));
    const float x = col.x() + 24;
    if (widgets::number_field(field, Rect{x, col.y, x + 110, col.y + 24}, t("Custom DPI"), dpi, 1,
                              1200, t(" DPI"))
            .changed)
      import.dpi = dpi;
    import.dpi = std::clamp(import.dpi, 1.0, 1200.0);
    col.y += 30;
  }
  col.text(t("DPI sets the printed page size without resampling the image."), small_font(ctx),
           tokens.text_muted);
  col.space(12);
  const float height =
      col.confirm_or_cancel(outcome, Stage::AfterClose,
                            [](StepContext& c) { create_from_import(c.host); }, {t("Create"), true});
  // The import goes with its dialog, also when another one took its place.
  outcome.then(Stage::AfterClose, [](StepContext& c) {
    if (!c.host.dialog || c.host.dialog->kind != DialogId{"CreateImages"})
      c.host.drafts.drop("CreateImages");
  });
  return height;
}

void recovery_footer(Column& col, Host&, DialogOutcome& outcome) {
  if (auto c = col.buttons({{t("Recover"), true}, {t("Discard"), false}})) {
    outcome.then(Stage::WhileOpen,
                 recovery_step(*c == 0 ? RecoveryChoice::Recover : RecoveryChoice::Discard));
    outcome.close = true;
  }
}

}  // namespace

// The Properties pages as the state report names them, in the order of `PropertiesPage`.
constexpr std::array<std::string_view, 5> kPropertiesPages{"Description", "InitialView", "Security",
                                                           "Fonts", "Advanced"};

void register_host_dialogs(DialogRegistry& r) {
  r.add("Revert", hosted(draw_revert));
  r.add("Recovery", hosted(draw_recovery, kDialogWidth, recovery_footer));
  r.add("About", hosted(draw_about, 780));
  r.add("Shortcuts", hosted(draw_shortcuts));
  // Preferences edits the application's own settings: the composition root binds it.
  r.add("Preferences", bound());
  r.add("Properties", hosted(draw_properties, 640).with_pages(kPropertiesPages));
  r.add("CreateImages", hosted(draw_create_images));
  // The Properties draft is made for the active document by the host while the dialog is
  // open, and the images wait from their choice until the dialog closes.
  r.add_draft("Properties", draft_of<PropertiesDraft>(false));
  r.add_draft("CreateImages", draft_of<create_ui::ImageImport>(false));
}

}  // namespace folium_ui::dialogs
