// The PDF/A dialog: the declared conformance and output intents, the level, the issues of
// the last verification, and Save as PDF/A, Verify and Close.

#include "folium/ui/a11y/standards_ui.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/engine/pdfa_copy.hpp"

namespace folium_ui::standards_ui {

using folium_preflight::Level;

// Drives a dialog that reports how the active document stands against a PDF/A level and saves a
// converted copy to a path the user picks. Standards::body redraws it from `state`, which open,
// verify and convert also change, and the free functions turn that state into text. Saving takes
// two steps: convert works from a snapshot and leaves the finished bytes in copy_, then, once the
// dialog has closed, ask_where asks for a path and writes them. declared_now keeps the declared
// conformance between frames, so it is read again only when the document or its generation
// changes.
std::string_view level_text(Level level) { return folium_preflight::level_name(level); }

// Part 2 with conformance "B" is shown as "PDF/A-2b"; without a declaration the translated "none"
// is shown.
std::string shown_conformance(const folium_preflight::Declared& declared) {
  if (!declared.pdfa) return std::string(i18n::t("none"));
  std::string conformance = declared.pdfa->second;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char may hold.
  for (char& c : conformance) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "PDF/A-" + std::to_string(declared.pdfa->first) + conformance;
}

std::vector<std::string> remedies(const std::vector<folium_preflight::Issue>& issues) {
  struct Remedy {
    std::vector<std::string_view> clauses;  // empty: every clause the others leave
    std::string_view text;
  };
  // The entry without clauses must stay last: it takes the issues still uncovered when the loop
  // reaches it, so an entry placed after it would have its issues counted as "Other problems" too.
  // The texts are kept untranslated and go through i18n::t on each call.
  static const std::array<Remedy, 5> kRemedies{{
      {{"6.2.11.4"}, "Fonts: make the file again with its fonts embedded, in the program that made it or by printing it to PDF."},
      {{"6.3.3"}, "Comments and fields without an appearance: save the file again where it was made, or flatten them."},
      {{"6.2.3", "6.2.4.3"}, "Colour: the file uses CMYK without a CMYK output intent; make it again in RGB, or convert it with a CMYK profile in a prepress tool."},
      {{"6.8"}, "Attachments: choose PDF/A-3b, which allows attached files, or remove the attachments."},
      {{}, "Other problems: make the file again from its source as PDF/A."},
  }};
  std::vector<std::string> out;
  std::vector<bool> covered(issues.size(), false);
  for (const Remedy& remedy : kRemedies) {
    bool applies = false;
    for (std::size_t i = 0; i < issues.size(); ++i) {
      const bool match = remedy.clauses.empty()
                             ? !covered[i]
                             : std::ranges::find(remedy.clauses, issues[i].clause) != remedy.clauses.end();
      if (match) covered[i] = applies = true;
    }
    if (applies) out.emplace_back(i18n::t(remedy.text));
  }
  return out;
}

// "report.pdf" becomes "report-PDFA.pdf", and a name without the extension just gets the ending
// added.
std::string copy_name(std::string_view name) {
  std::string base(name);
  if (base.ends_with(".pdf") || base.ends_with(".PDF")) base.resize(base.size() - 4);
  return base + "-PDFA.pdf";
}

namespace {

using i18n::fmt;
using i18n::t;
using loom_ui::gui::Rect;
using loom_ui::gui::Ui;

// Whether the document's metadata already names `level` (so a list of issues contradicts it).
bool declares(const folium_preflight::Declared& declared, Level level) {
  // The stored letter is compared in upper case; only shown_conformance lowers it, and for display
  // alone.
  return declared.pdfa && declared.pdfa->first == folium_preflight::level_part(level) &&
         declared.pdfa->second == "B";
}

// The list inside the frame: the hint, the all-clear, or the issues with their clauses.
float issue_lines(Ui& ui, float top, const PdfaState& state, bool claimed) {
  // state.issues has three meanings here: no value means not verified or not readable
  // (state.unreadable tells which), an empty list means the document conforms, and a filled list
  // holds the problems to show.
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = dialogs::body_font(ctx);
  float y = top;
  std::size_t line = 0;
  auto label = [&](std::string_view text, theme::Color colour) {
    // The counter gives each line its own salt, so two lines with the same text still get separate
    // child ids.
    Ui cell = ui.child(widgets::Salt("pdfa-line", std::to_string(line++)).c_str(), ui.rect());
    y = widgets::wrapped_text(cell, {ui.rect().x0, y}, text, font, colour, false).rect.y1 + 2;
  };
  if (!state.issues) {
    label(state.unreadable ? t("This document can't be checked: it couldn't be read for editing")
                           : t("Verify to see what the document needs."),
          tokens.text_muted);
  } else if (state.issues->empty()) {
    label(fmt(t("No problems found: the document conforms to {level}."),
              {{"level", level_text(state.level)}}),
          tokens.text);
  } else {
    // The refusal is tested first, so after a failed conversion the user reads that nothing was
    // written, even when the file already declares the level.
    if (state.refused)
      label(fmt(t("Not converted: the copy would still not conform to {level}. The file was left as it was."),
                {{"level", level_text(state.level)}}),
            dialogs::kErrorRed);
    else if (claimed)
      label(fmt(t("The file now declares {level}, but the problems listed below remain."),
                {{"level", level_text(state.level)}}),
            dialogs::kErrorRed);
    for (const folium_preflight::Issue& issue : *state.issues) {
      std::string said = issue.said(&i18n::t);
      // Pages are counted from 0 in the issue and from 1 on screen: page 0 reads "page 1". An
      // issue without a page gets no suffix.
      if (issue.page) said += fmt(t(" (page {p})"), {{"p", std::to_string(*issue.page + 1)}});
      label(said, tokens.text);
      std::string clause = "ISO 19005 " + std::string(issue.clause);
      if (!issue.fixable) clause += t("  · not fixable here");
      label(clause, tokens.text_muted);
      y += 4;
    }
    // The advice follows only a refused conversion; a plain Verify lists the issues without it.
    if (state.refused) {
      label(t("What you can do:"), tokens.text);
      for (const std::string& remedy : remedies(*state.issues)) label(remedy, tokens.text);
    }
  }
  // At least 120 points are reported, so the frame keeps a steady size around a single line of
  // text.
  return std::max(y - top, 120.0f);
}

}  // namespace

}  // namespace folium_ui::standards_ui

namespace folium_ui {

using folium_preflight::Level;
using standards_ui::level_text;

// Drops the results of the last use, which may belong to another document. The chosen level is
// kept.
void Standards::open() {
  state.issues.reset();
  state.unreadable = false;
  state.refused = false;
  state.asking_unprotect = false;
  dialogs_.open("PdfA");
}

// Fills state.issues for the chosen level. With no active document the old result stays; with an
// active id but no document behind it the result is cleared.
void Standards::verify() {
  const auto id = documents_.active();
  if (!id) return;
  state.unreadable = false;
  const folium_engine::Document* doc = documents_.document(*id);
  if (!doc) {
    state.issues.reset();
    return;
  }
  state.issues = doc->pdfa_verify(state.level);
  // No value from pdfa_verify means the check could not be made, which differs from an empty list,
  // the all-clear.
  state.unreadable = !state.issues.has_value();
}

// Returns true only when copy_ holds a finished copy, so callers may go on to ask_where. Each
// failure past the document lookup notifies the user first.
bool Standards::convert() {
  state.asking_unprotect = false;
  const auto id = documents_.active();
  const folium_engine::Document* doc = id ? documents_.document(*id) : nullptr;
  // A document is found only through an id, so `*id` below is valid once this test has passed.
  if (!doc) return false;
  auto snapshot = documents_.session().snapshot(*id);
  // A failed snapshot is put into the result type of pdfa_copy, so the one branch below reports
  // both kinds of error.
  auto made = snapshot ? folium_engine::pdfa_copy(*snapshot, state.level)
                       : std::expected<folium_engine::PdfaCopy, folium_engine::EditError>(
                             std::unexpected(std::move(snapshot.error())));
  if (!made) {
    notices_.notify("Couldn't save as {level}: {e}",
                    {{"level", level_text(state.level)}, {"e", i18n::describe(made.error())}});
    return false;
  }
  // A result without bytes is a refusal, not an error: the remaining issues replace the list on
  // screen and `refused` makes issue_lines explain it and add the remedies.
  if (!made->bytes) {
    state.issues = std::move(made->report.remaining);
    state.unreadable = false;
    state.refused = true;
    notices_.notify("Not converted to {level}: the file was left as it was",
                    {{"level", level_text(state.level)}});
    return false;
  }
  state.refused = false;
  // The id, level and name are stored with the bytes, so the later steps do not depend on which
  // document is active or which level is chosen by then.
  copy_ = Copy{*id, state.level, std::move(*made->bytes), std::string(doc->name)};
  return true;
}

// Does nothing unless convert has left a copy.
void Standards::ask_where() {
  if (!copy_) return;
  pickers::DialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = standards_ui::copy_name(copy_->name);
  // A refusal (another dialog open, no picker) is told by the broker.
  (void)dialogs_.ask_save_for(copy_->doc, request, [this, copy = *copy_](std::string path) {
    // The document is looked up again when the path arrives, as it may have been closed meanwhile;
    // then there is no open file to protect and the write goes ahead.
    const folium_engine::Document* doc = documents_.document(copy.doc);
    if (doc && doc->path == path) {
      notices_.notify("The PDF/A copy can't replace the open file: choose another name");
      return;
    }
    if (auto written = editing::write_atomically(path, copy.bytes->span()); !written) {
      notices_.notify("Couldn't write {path}: {e}", {{"path", path}, {"e", i18n::describe(written.error())}});
      return;
    }
    notices_.notify("Saved the {level} copy as {place}", {{"level", level_text(copy.level)}, {"place", path}});
  });
  copy_.reset();
}

// The reference points into declaration_ or to the static empty value. A later call may rebuild or
// reset declaration_, so don't keep it beyond the current frame.
const folium_preflight::Declared& Standards::declared_now() {
  static const folium_preflight::Declared kNothing{};
  const auto id = documents_.active();
  const folium_engine::Document* doc = id ? documents_.document(*id) : nullptr;
  if (!doc || !doc->editor) {
    declaration_.reset();
    return kNothing;
  }
  // The id, the record's address and the generation must all match for the kept value to be used;
  // an edit that raises the generation makes it be read again.
  if (!declaration_ || declaration_->doc != *id || declaration_->record != doc ||
      declaration_->generation != doc->generation)
    declaration_ = Declaration{*id, doc, doc->generation, read_declared(doc->editor->store)};
  return declaration_->value;
}

// Draws one frame from top to bottom and returns the height used. Closing and follow-up steps are
// only recorded in `outcome`.
float Standards::body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  using i18n::fmt;
  using i18n::t;
  using loom_ui::gui::Rect;
  using loom_ui::gui::Ui;
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = dialogs::body_font(ctx);
  dialogs::Column col{ui, ui.rect().y0};
  col.title("PDF/A");
  const folium_preflight::Declared& declared = declared_now();
  (void)col.text(fmt(t("Declared conformance: {shown}"),
                     {{"shown", standards_ui::shown_conformance(declared)}}),
                 font, tokens.text);
  if (!declared.output_conditions.empty()) {
    std::string list;
    for (const std::string& condition : declared.output_conditions)
      list += (list.empty() ? "" : ", ") + condition;
    (void)col.text(fmt(t("Output intent: {list}"), {{"list", list}}), font, tokens.text_muted);
  }
  col.space(6);
  const std::string_view caption = t("Conformance level:");
  const float line = theme::text_size(ctx, font, "Ag").y;
  {
    Ui cell = ui.child("pdfa-level-label", ui.rect());
    (void)widgets::wrapped_text(cell, {col.x(), col.y + (28 - line) / 2}, caption, font, tokens.text,
                                false);
  }
  const float combo_x = col.x() + widgets::text_width(ctx, caption, font) + 12;
  std::vector<widgets::ComboItem> items;
  for (Level level : {Level::A2b, Level::A3b})
    items.push_back({std::string(level_text(level)), state.level == level});
  Ui combo_cell = ui.child("pdfa-level", ui.rect());
  (void)widgets::combo(combo_cell, {combo_x, col.y}, 160, caption, level_text(state.level), items,
                       [&](std::size_t i) {
                         // The index follows the order of the list that filled `items`: 0 is A2b,
                         // anything else A3b. A new level must be added in both places.
                         const Level chosen = i == 0 ? Level::A2b : Level::A3b;
                         if (chosen != state.level) {
                           state.level = chosen;
                           // The results were worked out for the previous level, so they go when
                           // it changes. Picking the same level again keeps them.
                           state.issues.reset();
                           state.unreadable = false;
                           state.refused = false;
                         }
                         return true;
                       });
  col.y += 28 + 6;
  // The frame is painted from the height its content took last frame, under the content.
  struct Height {
    float value = 0;
  };
  // Kept in the context's memory under this id, so the value outlasts the frame. It starts at 0,
  // so the first frame paints no background.
  auto& height = ctx.memory<Height>(loom_ui::gui::derive_id(ui.id(), "pdfa-frame"));
  const float frame_top = col.y;
  const float inner_top = frame_top + 8;
  ui.painter().rect_filled(Rect{col.x(), frame_top, ui.rect().x1, frame_top + height.value},
                           tokens.hover, 6);
  Ui inner = ui.child("pdfa-issues", Rect{col.x() + 8, inner_top, ui.rect().x1 - 8, ui.rect().y1});
  // Worked out after the combo, so a level chosen in this frame already counts.
  const bool claimed = standards_ui::declares(declared, state.level);
  const float inner_bottom =
      dialogs::scroll_area(inner, "pdfa-issue-list", inner_top, 260, [&](Ui& area, float top) {
        return standards_ui::issue_lines(area, top, state, claimed);
      });
  // With frame_top 100 and a list ending at 228, the frame is 136 high, 8 points of padding at
  // each end. A repaint is asked for only when the height changes, so a steady layout stops
  // asking.
  if (const float used = inner_bottom + 8 - frame_top; used != height.value) {
    height.value = used;
    ctx.request_repaint();
  }
  col.y = inner_bottom + 8;
  const auto id = documents_.active();
  const folium_engine::Document* doc = id ? documents_.document(*id) : nullptr;
  if (doc && doc->is_signed()) {
    col.space(6);
    (void)col.text(t("Converting removes the document's signatures' validity."), font,
                   dialogs::kErrorRed);
  }
  // An "Encrypt" entry in the trailer is how a PDF marks itself as encrypted.
  const bool protected_file = doc && doc->editor && doc->editor->store.trailer.contains("Encrypt");
  col.space(10);
  // A protected file's copy can't keep its protection: that is asked before it is done.
  if (protected_file && state.asking_unprotect) {
    (void)col.text(t("A PDF/A file can't be protected: the copy is written without this file's password and "
                     "permissions. The open file keeps them. Save the copy without protection?"),
                   font, dialogs::kErrorRed);
    col.space(8);
    const auto answer = col.buttons({{t("Save without protection"), true, 8}, {t("Cancel")}});
    // convert runs only when the first button was pressed. It clears asking_unprotect itself, so
    // after a failure the usual buttons return on the next frame.
    if (answer == std::optional<std::size_t>(0) && convert()) {
      outcome.close = true;
      // The path is asked for after this dialog has closed, since the broker can refuse a request
      // while another dialog is open.
      outcome.then(dialogs::Stage::AfterClose, [this](dialogs::StepContext&) { ask_where(); });
    } else if (answer == std::optional<std::size_t>(1)) {
      state.asking_unprotect = false;
    }
    // Leaves early so that the usual buttons are not drawn beneath the question.
    return col.y - ui.rect().y0;
  }
  const auto pressed = col.buttons({{t("Save as PDF/A"), true, 8}, {t("Verify")}, {t("Close")}});
  if (pressed == std::optional<std::size_t>(1)) {
    outcome.then(dialogs::Stage::WhileOpen, [this](dialogs::StepContext&) {
      // Cleared before verifying, so the new list is not headed by the message of an earlier
      // refusal.
      state.refused = false;
      verify();
    });
  } else if (pressed == std::optional<std::size_t>(0)) {
    if (protected_file) {
      // Only the question is raised here; it is drawn on the next frame, and converting waits for
      // its answer.
      state.asking_unprotect = true;
    } else if (convert()) {
      outcome.close = true;
      outcome.then(dialogs::Stage::AfterClose, [this](dialogs::StepContext&) { ask_where(); });
    }
  } else if (pressed == std::optional<std::size_t>(2)) {
    outcome.close = true;
  }
  return col.y - ui.rect().y0;
}

// The name must match the one Standards::open passes and the one registered below, as the string
// is what links the three.
void Standards::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind("PdfA", dialogs::drawn_by(*this, &Standards::body));
}

}  // namespace folium_ui

namespace folium_ui::dialogs {

void register_a11y_dialogs(DialogRegistry& r) {
  r.add("PdfA", bound(520));
  r.add("AccessibilityOptions", bound(520));
  r.add("AltText", bound(520));
}

}  // namespace folium_ui::dialogs
