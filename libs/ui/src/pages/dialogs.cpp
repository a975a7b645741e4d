// The page dialogs: Number pages, Set Page Boxes, Split, Replace Pages, Extract and
// Rotate pages (their bodies are in dialogs/), and the opening of Set Page Boxes.

#include "dialogs/parts.hpp"
#include "folium/ui/dialogs/page_boxes.hpp"
#include "folium/ui/dialogs/page_dialogs.hpp"
#include "folium/ui/dialogs/registry.hpp"
#include "folium/ui/pages/number_pages.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::dialogs {

namespace {

void number_pages_footer(Column& col, Host&, DialogOutcome& outcome) {
  (void)col.confirm_or_cancel(outcome, Stage::WhileOpen,
                              [](StepContext& c) { apply_numbering(c.host); },
                              {i18n::t("OK"), true});
}

void page_boxes_footer(Column& col, Host&, DialogOutcome& outcome) {
  (void)col.confirm_or_cancel(outcome, Stage::WhileOpen,
                              [](StepContext& c) { apply_page_boxes(c.host); },
                              {i18n::t("OK"), true});
}

// Split is offered once the draft makes a plan.
void split_footer(Column& col, Host& host, DialogOutcome& outcome) {
  const SplitDraft* draft = host.draft<SplitDraft>(Dialog::Split);
  const std::optional<SplitPlan> plan = draft ? draft->plan : std::nullopt;
  if (auto c = col.buttons(
          {{i18n::t("Split"), true, 8, plan.has_value()}, {i18n::t("Cancel"), false}})) {
    if (*c == 0 && plan)
      outcome.then(Stage::WhileOpen,
                   [plan = *plan](StepContext& s) { s.services.split_active(plan); });
    outcome.close = true;
  }
}

}  // namespace

void register_page_dialogs(DialogRegistry& r) {
  r.add(Dialog::NumberPages, "NumberPages",
        hosted(draw_number_pages, kDialogWidth, number_pages_footer));
  r.add(Dialog::PageBoxes, "PageBoxes", hosted(draw_page_boxes, kDialogWidth, page_boxes_footer));
  r.add(Dialog::Split, "Split", hosted(draw_split, kDialogWidth, split_footer));
  r.add(Dialog::ReplacePages, "ReplacePages", hosted(draw_replace_pages));
  r.add(Dialog::Extract, "Extract", hosted(draw_extract));
  r.add(Dialog::RotatePages, "RotatePages", hosted(draw_rotate_pages));
  // The choices are kept between openings (each opening sets again what it names); a
  // replacement is made by picking its file and waits only until it is used or its
  // document closes.
  r.add_draft(Dialog::NumberPages, draft_of<NumberDraft>());
  r.add_draft(Dialog::PageBoxes, draft_of<pageboxes::BoxesDialog>());
  r.add_draft(Dialog::Split, draft_of<SplitDraft>());
  r.add_draft(Dialog::ReplacePages, draft_of<ReplaceDraft>(false));
  r.add_draft(Dialog::Extract, draft_of<ExtractDraft>());
  r.add_draft(Dialog::RotatePages, draft_of<RotateDraft>());
}

}  // namespace folium_ui::dialogs

namespace folium_ui {

// The margins are read again from the document each time the dialog opens.
void PageCommands::open_boxes(canvas::DocView*) {
  if (auto* kept = drafts_.get<pageboxes::BoxesDialog>(Dialog::PageBoxes))
    kept->draft.cached_box = pageboxes::kNothingRead;
  dialogs_.open(Dialog::PageBoxes);
}

}  // namespace folium_ui
