// The header and footer, watermark and background dialog: its title and sections, the page
// range, OK and Cancel, the picture file it asks for, and the edit OK applies.

#include "folium/engine/edit.hpp"
#include "folium/ui/content/marks.hpp"

#include <array>
#include <filesystem>
#include <utility>

#include "folium/ui/dialog_parts.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/dialog_services.hpp"
#include "folium/ui/file_reading.hpp"
#include "folium/ui/dialog_registry.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui::marks_ui {

using folium_engine::Edit;

std::string_view title_template(MarksKind kind) {
  switch (kind) {
    case MarksKind::HeaderFooter:
      return i18n::en("{verb} Header and Footer");
    case MarksKind::Watermark:
      return i18n::en("{verb} Watermark");
    case MarksKind::Background:
      break;
  }
  return i18n::en("{verb} Background");
}

bool background_chosen(const MarksDraft& draft) {
  constexpr std::array<double, 3> kPageWhite{1.0, 1.0, 1.0};
  return (draft.from_file && draft.file) || draft.background.color != kPageWhite;
}

std::optional<Edit> edit_of(const MarksDraft& draft, MarksKind kind, std::size_t current,
                            std::size_t count) {
  auto pages = draft.range.pages(current, count);
  if (pages.empty()) return std::nullopt;
  if (kind == MarksKind::Background && !background_chosen(draft)) return std::nullopt;
  std::optional<folium_engine::MarkFile> picture;
  if (draft.from_file && draft.file)
    picture = folium_engine::MarkFile{draft.file->name, draft.file->bytes, 0};
  switch (kind) {
    case MarksKind::HeaderFooter:
      return Edit::SetHeaderFooter{std::move(pages), draft.header_footer, draft.update};
    case MarksKind::Watermark:
      return Edit::SetWatermark{std::move(pages), draft.watermark_text, std::move(picture),
                                draft.watermark, draft.update};
    case MarksKind::Background:
      break;
  }
  return Edit::SetBackground{std::move(pages), std::move(picture), draft.background,
                             draft.update};
}

void open(services::Dialogs& dialogs, dialogs::DraftStore& drafts, MarksKind kind, bool update) {
  if (auto* draft = drafts.get<MarksDraft>("Marks")) draft->update = update;
  dialogs.show(Dialog{"Marks", static_cast<std::uint8_t>(kind)});
}

void browse(dialogs::Host& host, MarksKind kind) {
  pickers::DialogRequest request;
  request.filters = {{std::string(i18n::t("PDF or image")),
                      {"pdf", "png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k",
                       "jpx"}}};
  // A refusal (another dialog open, no picker) is told by the broker's own notification.
  // The answer comes in a later frame: it keeps what outlives the frame's host, not the host.
  (void)host.services.dialogs.ask_and_read(
      request, std::nullopt, kMaxFileBytes,
      [kind, &open = host.dialog, &drafts = host.drafts, &notices = host.services.notices](
          std::string path, std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes) {
        if (!open || *open != Dialog{"Marks", static_cast<std::uint8_t>(kind)}) return;
        auto* draft = drafts.get<MarksDraft>("Marks");
        if (draft == nullptr) return;
        if (!bytes) {
          notices.notify("Couldn't read {name}: {e}",
                     {{"name", files::valid_utf8(path)}, {"e", i18n::describe(bytes.error())}});
          return;
        }
        draft->file = ChosenFile{files::valid_utf8(std::filesystem::path(path).filename().string()),
                                 folium_cos::bytes::make_buffer(std::move(*bytes))};
      });
}

void apply(dialogs::Host& host) {
  const auto id = host.services.documents.active();
  if (!id || !host.dialog || host.dialog->kind != DialogId{"Marks"}) return;
  const folium_engine::Document* doc = host.services.documents.document(*id);
  const auto* draft = host.draft<MarksDraft>("Marks");
  if (doc == nullptr || draft == nullptr) return;
  const auto kind = static_cast<MarksKind>(host.dialog->page);
  const auto current = static_cast<std::size_t>(host.services.documents.page_shown(*id));
  if (auto edit = edit_of(*draft, kind, current, doc->info.pages.size()))
    (void)host.operations.apply_edit(std::move(*edit));
}

}  // namespace folium_ui::marks_ui

namespace folium_ui::dialogs {

using i18n::fmt;
using i18n::t;

namespace {

// The pages as the state report names them, in the order of `MarksKind`.
constexpr std::array<std::string_view, 3> kMarksPages{"HeaderFooter", "Watermark", "Background"};

void marks_footer(Column& col, Host& host, DialogOutcome& outcome) {
  // OK waits for a background to be chosen: applied as it opens, it would lay an
  // invisible white fill over every page.
  const auto* draft = host.draft<marks_ui::MarksDraft>("Marks");
  const bool ready = static_cast<marks_ui::MarksKind>(outcome.dialog.page) != marks_ui::MarksKind::Background ||
                     (draft != nullptr && marks_ui::background_chosen(*draft));
  (void)col.confirm_or_cancel(outcome, Stage::WhileOpen,
                              [](StepContext& c) {
                                if (c.at_start && c.at_start->kind == DialogId{"Marks"} &&
                                    c.host.services.documents.active())
                                  marks_ui::apply(c.host);
                              },
                              {t("OK"), true, 8, ready});
}

// The body: the sections of the kind come between the title and the page range; the
// controls of each section, the range chooser and the preview are drawn by the document
// tools' mark editors into these places.
float draw_marks(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome) {
  const auto id = host.services.documents.active();
  const folium_engine::Document* doc = id ? host.services.documents.document(*id) : nullptr;
  auto* draft = host.draft<marks_ui::MarksDraft>("Marks");
  if (doc == nullptr || draft == nullptr) {
    outcome.close = true;
    return 0;
  }
  const auto kind = static_cast<marks_ui::MarksKind>(outcome.dialog.page);
  Column col{ui, ui.rect().y0};
  const std::string verb(draft->update ? t("Update") : t("Add"));
  col.title(fmt(t(marks_ui::title_template(kind)), {{"verb", verb}}));
  col.space(8);
  (void)col.text(t("Page Range Options"), theme::semibold(12.5f), theme::Tokens::get(ui.ctx()).text);
  col.space(8);
  col.space(10);
  return dialog_footer(ui, col.y, host, outcome) - ui.rect().y0;
}

}  // namespace

void register_content_dialogs(DialogRegistry& r) {
  r.add("Marks", hosted(draw_marks, 720, marks_footer).with_pages(kMarksPages));
  // The settings stay between openings; each opening says whether it updates marks.
  r.add_draft("Marks", draft_of<marks_ui::MarksDraft>());
}

}  // namespace folium_ui::dialogs
