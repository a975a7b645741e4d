// The header and footer, watermark and background dialog: its title and sections, the page
// range, the preview, OK and when it may apply, the picture file it asks for, and the edit
// OK applies.

#include "folium/engine/edit.hpp"
#include "folium/ui/content/marks.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <utility>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/shared/dialog_services.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/regional.hpp"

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

std::size_t first_date_token() {
  const auto pattern =
      regional_defaults(i18n::current().code(), units::Unit::system()).date_pattern.value_or("m/d/yyyy");
  for (std::size_t i = 0; i < kDateTokens.size(); ++i)
    if (kDateTokens[i] == "<<" + std::string(pattern) + ">>") return i;
  return 0;
}

folium_edit::MarkWords mark_words() {
  static constexpr std::array<std::string_view, 12> kMonths{
      i18n::en("January"), i18n::en("February"), i18n::en("March"),     i18n::en("April"),
      i18n::en("May"),     i18n::en("June"),     i18n::en("July"),      i18n::en("August"),
      i18n::en("September"), i18n::en("October"), i18n::en("November"), i18n::en("December")};
  folium_edit::MarkWords words;
  words.page = i18n::t("Page {p}");
  words.page_of = i18n::t("Page {p} of {n}");
  words.of = i18n::t("{p} of {n}");
  words.long_date = i18n::t("{month} {d}, {yyyy}");
  for (std::size_t i = 0; i < kMonths.size(); ++i) words.months[i] = i18n::t(kMonths[i]);
  return words;
}

bool background_chosen(const MarksDraft& draft) {
  constexpr std::array<double, 3> kPageWhite{1.0, 1.0, 1.0};
  return (draft.from_file && draft.file) || draft.background.color != kPageWhite;
}

namespace {

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

bool ready(const MarksDraft& draft, MarksKind kind, std::uint64_t count) {
  if (draft.range.pages(count).empty()) return false;
  switch (kind) {
    case MarksKind::HeaderFooter: {
      const auto& texts = draft.header_footer.texts;
      return std::any_of(texts.begin(), texts.end(), [](const std::string& s) { return !blank(s); });
    }
    case MarksKind::Watermark:
      return draft.from_file ? draft.file.has_value() : !blank(draft.watermark_text);
    case MarksKind::Background:
      break;
  }
  // OK waits for a background: applied as it opens, a white one would lay an invisible
  // fill over every page.
  return draft.from_file ? draft.file.has_value() : background_chosen(draft);
}

std::optional<Edit> edit_of(const MarksDraft& draft, MarksKind kind, std::uint64_t count) {
  if (!ready(draft, kind, count)) return std::nullopt;
  auto pages = draft.range.pages(count);
  std::optional<folium_engine::MarkFile> picture;
  if (draft.from_file && draft.file)
    picture = folium_engine::MarkFile{draft.file->name, draft.file->bytes,
                                      draft.file_page == 0 ? 0 : draft.file_page - 1};
  switch (kind) {
    case MarksKind::HeaderFooter: {
      // The tokens write the words of the one who stamps them.
      auto settings = draft.header_footer;
      settings.words = mark_words();
      return Edit::SetHeaderFooter{std::move(pages), std::move(settings), draft.update};
    }
    case MarksKind::Watermark: {
      auto style = draft.watermark;
      // No size tells the engine to fit the text to the page.
      if (draft.fit) style.font_size = 0;
      return Edit::SetWatermark{std::move(pages), draft.watermark_text, std::move(picture), style,
                                draft.update};
    }
    case MarksKind::Background:
      break;
  }
  return Edit::SetBackground{std::move(pages), std::move(picture), draft.background,
                             draft.update};
}

void show_kind(MarksDraft& draft, MarksKind kind) {
  if (draft.shown == kind) return;
  const auto at = [](MarksKind k) { return static_cast<std::size_t>(k); };
  if (draft.shown)
    draft.parts[at(*draft.shown)] = {draft.from_file, std::move(draft.file), draft.range, draft.file_page};
  MarksKindPart part = std::move(draft.parts[at(kind)]);
  draft.parts[at(kind)] = {};
  draft.from_file = part.from_file;
  draft.file = std::move(part.file);
  draft.range = part.range;
  draft.file_page = part.file_page;
  draft.shown = kind;
}

void forget_kind(MarksDraft& draft, MarksKind kind) {
  switch (kind) {
    case MarksKind::HeaderFooter:
      draft.header_footer.texts = {};
      draft.focus = 1;
      break;
    case MarksKind::Watermark:
      draft.watermark_text.clear();
      break;
    case MarksKind::Background:
      break;
  }
  if (draft.shown == kind) {
    draft.from_file = false;
    draft.file.reset();
    draft.range = {};
    draft.file_page = 1;
  } else {
    draft.parts[static_cast<std::size_t>(kind)] = {};
  }
}

void open(services::Dialogs& dialogs, dialogs::DraftStore& drafts, MarksKind kind, bool update) {
  if (auto* draft = drafts.get<MarksDraft>("Marks")) {
    draft->update = update;
    show_kind(*draft, kind);
  }
  dialogs.show(Dialog{"Marks", static_cast<std::uint8_t>(kind)});
}

void open_bates(services::Dialogs& dialogs, dialogs::DraftStore& drafts) {
  if (auto* draft = drafts.get<MarksDraft>("Marks")) place_bates(*draft);
  open(dialogs, drafts, MarksKind::HeaderFooter, false);
}

void browse(dialogs::Host& host, MarksKind kind) {
  pickers::DialogRequest request;
  request.filters = {{std::string(i18n::t("PDF or image")),
                      {"pdf", "png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k",
                       "jpx"}}};
  // The answer belongs to this opening of the dialog: the host counts every change of the
  // open dialog, so one closed and opened again meanwhile no longer matches.
  const std::uint64_t generation = host.services.dialogs.generation();
  // A refusal (another dialog open, no picker) is told by the broker's own notification.
  // The answer comes in a later frame: it keeps what outlives the frame's host, not the host.
  (void)host.services.dialogs.ask_and_read(
      request, std::nullopt, kMaxFileBytes,
      [kind, generation, &dialogs = host.services.dialogs, &open = host.dialog,
       &drafts = host.drafts, &notices = host.services.notices](
          std::string path, std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes) {
        if (dialogs.generation() != generation || !open ||
            *open != Dialog{"Marks", static_cast<std::uint8_t>(kind)})
          return;
        auto* draft = drafts.get<MarksDraft>("Marks");
        if (draft == nullptr) return;
        const std::string name = files::valid_utf8(std::filesystem::path(path).filename().string());
        if (!bytes) {
          // A file past the bound leaves the file chosen before; one that cannot be read
          // leaves none, so OK waits for a file that can.
          if (bytes.error().too_large()) {
            notices.notify("{name} is too large to use as a mark (at most 256 MB).", {{"name", name}});
            return;
          }
          draft->file.reset();
          notices.notify("Couldn't read {name}: {e}",
                     {{"name", files::valid_utf8(path)}, {"e", i18n::describe(bytes.error())}});
          return;
        }
        draft->file = ChosenFile{name, folium_cos::bytes::make_buffer(std::move(*bytes))};
      });
}

void apply(dialogs::Host& host) {
  const auto id = host.services.documents.active();
  if (!id || !host.dialog || host.dialog->kind != DialogId{"Marks"}) return;
  const folium_engine::Document* doc = host.services.documents.document(*id);
  const auto* draft = host.draft<MarksDraft>("Marks");
  if (doc == nullptr || draft == nullptr) return;
  const auto kind = static_cast<MarksKind>(host.dialog->page);
  if (auto edit = edit_of(*draft, kind, doc->info.pages.size()))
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
  const auto* draft = host.draft<marks_ui::MarksDraft>("Marks");
  const auto id = host.services.documents.active();
  const folium_engine::Document* doc = id ? host.services.documents.document(*id) : nullptr;
  const bool ready = draft != nullptr && doc != nullptr &&
                     marks_ui::ready(*draft, static_cast<marks_ui::MarksKind>(outcome.dialog.page),
                                     doc->info.pages.size());
  (void)col.confirm_or_cancel(outcome, Stage::WhileOpen,
                              [](StepContext& c) {
                                if (c.at_start && c.at_start->kind == DialogId{"Marks"} &&
                                    c.host.services.documents.active())
                                  marks_ui::apply(c.host);
                              },
                              {t("OK"), true, 8, ready});
}

// The body: the title, the section of the kind, the page range, the preview, then OK and
// Cancel; a click on "Browse…" asks for the picture file after the frame's drawing.
float draw_marks(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome) {
  const auto id = host.services.documents.active();
  const folium_engine::Document* doc = id ? host.services.documents.document(*id) : nullptr;
  auto* draft = host.draft<marks_ui::MarksDraft>("Marks");
  if (doc == nullptr || draft == nullptr) {
    outcome.close = true;
    return 0;
  }
  const auto kind = static_cast<marks_ui::MarksKind>(outcome.dialog.page);
  marks_ui::show_kind(*draft, kind);
  const std::uint64_t count = doc->info.pages.size();
  Column col{ui, ui.rect().y0};
  const std::string verb(draft->update ? t("Update") : t("Add"));
  col.title(fmt(t(marks_ui::title_template(kind)), {{"verb", verb}}));
  col.space(8);
  bool browse = false;
  switch (kind) {
    case marks_ui::MarksKind::HeaderFooter:
      col.y = marks_ui::header_footer_section(ui, col.y, *draft,
                                              host.services.prefs.preferences().units);
      break;
    case marks_ui::MarksKind::Watermark:
      col.y = marks_ui::watermark_section(ui, col.y, *draft, browse);
      break;
    case marks_ui::MarksKind::Background:
      col.y = marks_ui::background_section(ui, col.y, *draft, browse);
      break;
  }
  col.space(8);
  (void)col.text(t("Page Range Options"), theme::semibold(12.5f), theme::Tokens::get(ui.ctx()).text);
  col.space(draft->range.ui(ui, {col.x(), col.y}, count) + 8);
  // The page the view shows, or a letter page when it is not in the document's list.
  const auto page = static_cast<std::size_t>(host.services.documents.page_shown(*id));
  std::array<double, 2> size{612, 792};
  if (page < doc->info.pages.size())
    size = {doc->info.pages[page].size[0], doc->info.pages[page].size[1]};
  col.y = marks_ui::preview(ui, col.y, *draft, kind, page, count, size);
  col.space(10);
  const float bottom = dialog_footer(ui, col.y, host, outcome);
  if (browse) marks_ui::browse(host, kind);
  return bottom - ui.rect().y0;
}

}  // namespace

void register_content_dialogs(DialogRegistry& r) {
  r.add("Marks", hosted(draw_marks, 720, marks_footer).with_pages(kMarksPages));
  // The settings stay between openings; each opening says whether it updates marks.
  r.add_draft("Marks", draft_of<marks_ui::MarksDraft>());
}

}  // namespace folium_ui::dialogs
