// The Summarize Options dialog and the summary tab it makes.

#include "folium/ui/comments/summary.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/engine/comment_summary.hpp"
#include "folium/ui/comments/comment_summary.hpp"
#include "folium/ui/comments/family.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui::comment_summary {

using loom_ui::gui::Ui;

namespace {

// Draws the Summarize Options dialog and, once confirmed, turns the active document's comments
// into a new PDF that opens as its own document. The order picked in the combo is kept in order_
// as an index into kOrders, so it outlasts the single drawing pass that body makes. Confirming
// casts that same number to the engine's CommentOrder, so the positions in this array and the
// engine's values have to agree. The entries stay English keys here and are translated where they
// are drawn.
constexpr std::array<std::string_view, 4> kOrders{i18n::en("Page"), i18n::en("Author"),
                                                  i18n::en("Date"), i18n::en("Type")};

}  // namespace

std::string_view order_name(std::uint8_t order) {
  // A number past the end reads as the first order: 4 gives "Page" instead of reading outside the
  // array.
  return order < kOrders.size() ? kOrders[order] : kOrders[0];
}

std::string tab_name(std::string_view document_name) {
  // Both kinds of slash end a folder, so "C:\docs\plan.v2.pdf" is cut to "plan.v2.pdf", then at
  // its last dot to "plan.v2", and the tab reads "Summary of comments on plan.v2.pdf".
  std::string_view last = document_name;
  if (const auto slash = last.find_last_of("/\\"); slash != std::string_view::npos)
    last.remove_prefix(slash + 1);
  // A dot in first place is part of the name, so ".notes" stays whole and is not cut to nothing.
  if (const auto dot = last.rfind('.'); dot != std::string_view::npos && dot > 0)
    last = last.substr(0, dot);
  return "Summary of comments on " + files::valid_utf8(last) + ".pdf";
}

}  // namespace folium_ui::comment_summary

namespace folium_ui {

float CommentSummary::body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  using namespace comment_summary;
  using i18n::t;
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  dialogs::Column col{ui, ui.rect().y0};
  col.title(t("Summarize Options"));
  col.text(t("Choose a layout:"), dialogs::body_font(ctx), tokens.text);
  {
    // The only layout, so it is always the chosen one.
    bool only = true;
    Ui row = ui.child("summary-layout", ui.rect());
    const auto r = widgets::radio_value(row, {col.x(), col.y}, only, true, t("Comments only"));
    col.y = r.rect.y1;
  }
  col.space(6);
  {
    constexpr float kRow = 28;
    const auto font = dialogs::body_font(ctx);
    const float line = theme::text_size(ctx, font, "Ag").y;
    Ui label = ui.child("summary-sort-label", ui.rect());
    const auto shown = widgets::wrapped_text(label, {col.x(), col.y + (kRow - line) / 2},
                                             t("Sort comments by:"), font, tokens.text, false);
    std::vector<widgets::ComboItem> items;
    float width = 120;
    for (std::size_t i = 0; i < kOrders.size(); ++i) {
      items.push_back({std::string(t(kOrders[i])), i == order_});
      // The width is measured on the translated label, so the combo fits its longest entry in the
      // current language and is never narrower than 120.
      width = std::max(width, widgets::combo_width(ctx, items.back().label));
    }
    Ui cell = ui.child("summary-sort", ui.rect());
    (void)widgets::combo(cell, {shown.rect.x1 + 12, col.y}, width, t("Sort comments by:"),
                         std::string(t(order_name(order_))), items,
                         [&](std::size_t i) {
                           // The items were pushed in the order of kOrders, so the index of the
                           // picked item is already the number to store.
                           order_ = static_cast<std::uint8_t>(i);
                           return true;
                         });
    col.y += kRow;
  }
  col.space(12);
  // The step returns nothing to the dialog: a summary that fails is told by a notice from
  // summarize_comments.
  return col.confirm_or_cancel(outcome, dialogs::Stage::WhileOpen,
                               [this](dialogs::StepContext&) { summarize_comments(); },
                               {t("Create PDF Comment Summary"), true});
}

void CommentSummary::summarize_comments() {
  const auto id = documents_.active();
  if (!id) return;
  // The snapshot holds the comments as they stand: comments still being read are read from
  // its own store, so the summary never waits for the document's reading here.
  auto doc = documents_.session().snapshot(*id);
  // A failed snapshot is rewrapped as the error of the same expected type, so the one check below
  // covers both a document that could not be had and a summary that could not be made.
  auto made = doc ? folium_engine::summarize_comments(*doc, folium_engine::CommentOrder{order_})
                  : std::expected<folium_engine::Buffer, folium_engine::EditError>(
                        std::unexpected(std::move(doc.error())));
  if (!made) {
    notices_.notify("Couldn't summarize comments: {e}", {{"e", i18n::describe(made.error())}});
    return;
  }
  documents_.open_created(comment_summary::tab_name(doc->name), std::move(*made),
                          i18n::en("Created a comment summary"));
}

}  // namespace folium_ui
