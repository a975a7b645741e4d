// Guided actions: the step kinds with their ids and titles, the built-in actions, and one
// step run on a session document with the fixed settings of its kind.

#include "folium/engine/actions.hpp"

#include <array>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/engine/optimizer.hpp"
#include "folium/engine/field_detection.hpp"
#include "folium/engine/job_open.hpp"
#include "folium/optimize/optimize.hpp"
#include "folium/engine/run_javascript.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/recognition.hpp"

namespace folium_engine::actions {
namespace {

// One row of the kind table. The text flag marks kinds whose steps carry text of their own:
// from_id keeps the caller's text only for those, and has_text reports the flag.
struct KindInfo {
  std::string_view id;
  std::string_view title;
  bool text;
};

// By kind number.
constexpr std::array<KindInfo, 12> kKinds{{
    {"recognize_text", "Recognize text", false},
    {"reduce_file_size", "Reduce file size", false},
    {"remove_hidden_information", "Remove hidden information", false},
    {"sanitize", "Sanitize document", false},
    {"flatten_comments", "Flatten comments", false},
    {"flatten_fields", "Flatten form fields", false},
    {"add_watermark", "Add watermark", true},
    {"add_footer", "Add footer", true},
    {"add_header", "Add header", true},
    {"set_title", "Set document title", true},
    {"detect_form_fields", "Detect form fields", false},
    {"run_javascript", "Run a JavaScript", true},
}};

// The kind's number is used directly as the row index. The rows must therefore stand in the order
// of the Kind enumerators, and a new kind needs its row at its own number, or ids and titles shift
// to other kinds.
const KindInfo& info(Kind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

Step step(Kind kind, std::string text = {}) { return Step{kind, std::move(text)}; }

// Zero-based indices of the document's pages; an unknown document gives an empty list. apply_step
// builds the list for each edit kind, though only the watermark, header and footer use it.
Pages all_pages(const Session& session, DocId doc) {
  Pages pages;
  if (const Document* d = session.get(doc))
    for (std::size_t i = 0; i < d->info.pages.size(); ++i) pages.push_back(i);
  return pages;
}

// The edit a step of an edit kind applies.
Edit edit_of(const Step& s, Pages pages) {
  // Only kinds that apply_step leaves to its default case arrive here. A new edit kind needs a
  // case of its own, since the default shares the title branch.
  switch (s.kind) {
    case Kind::RemoveHiddenInformation: {
      const auto& all = folium_redact::sanitize::kAllHidden;
      return Edit::RemoveHidden{{all.begin(), all.end()}};
    }
    case Kind::Sanitize:
      return Edit::Sanitize{};
    case Kind::FlattenComments:
      // The first flag flattens comments, the second form fields, so each of the two kinds leaves
      // the other sort alone.
      return Edit::Flatten{true, false};
    case Kind::FlattenFields:
      return Edit::Flatten{false, true};
    case Kind::AddWatermark: {
      folium_edit::WatermarkStyle style;
      style.source_kind = "text";
      style.scale = 0.5;
      style.font_size = 0;  // automatic
      style.color = {0.6, 0.6, 0.6};
      style.opacity = 0.5;
      style.rotation = 45;
      style.offset_x = 0;
      style.offset_y = 0;
      style.behind = false;
      return Edit::SetWatermark{std::move(pages), s.text, std::nullopt, style, false};
    }
    case Kind::AddFooter:
    case Kind::AddHeader: {
      folium_edit::HeaderFooter settings;
      // Header and footer differ only in the slot their text takes: 1 for the header, 4 for the
      // footer. The other slots keep their defaults.
      settings.texts[s.kind == Kind::AddHeader ? 1 : 4] = s.text;
      settings.font_size = 8;
      settings.color = {0, 0, 0};
      settings.margin_top = 36;
      settings.margin_bottom = 36;
      settings.margin_left = 72;
      settings.margin_right = 72;
      settings.first_number = 1;
      settings.underline = false;
      return Edit::SetHeaderFooter{std::move(pages), std::move(settings), false};
    }
    case Kind::SetTitle:
    default:
      return Edit::SetInfo{"Title", s.text};
  }
}

// Unlike the edit kinds, this swaps the whole document for an optimized copy opened anew. The id
// returned is the copy's, and later steps must go on with that one.
std::expected<std::optional<DocId>, EditError> reduce_file_size(Session& session, DocId doc,
                                                                std::vector<StepNote>& notes) {
  // The bytes are made while the document is still open, so a failure here leaves it open and adds
  // no note.
  auto optimized = session.optimized_bytes(doc, OptimizeSettings::reduce_file_size(), {});
  if (!optimized) return std::unexpected(optimized.error());
  const Document* d = session.get(doc);
  // Both sizes are taken before the close below and before the optimized bytes are moved away;
  // absent bytes count as 0.
  const std::size_t before = d->bytes ? d->bytes->size() : 0;
  const std::size_t after = optimized->bytes ? optimized->bytes->size() : 0;
  StepNote note{Kind::ReduceFileSize, StepNote::What::Reduced};
  note.before = before;
  note.after = after;
  notes.push_back(std::move(note));
  // The name, the password and the job flag are copied out of the document first, because d must
  // not be read once the session has closed it.
  std::string name = d->name;
  // The copy keeps the document's encryption: it opens with the password this one did.
  std::optional<std::string> password;
  // The owner password is preferred, with the opening password as the fallback. A document without
  // an editor passes none.
  if (d->editor) password = d->editor->keys.owner ? d->editor->keys.owner : d->editor->keys.open;
  // The copy opens as the document did: a job's for a job.
  const bool for_job = d->job_reads;
  // From here the old document is closed. If the copy fails to open, the caller gets
  // reopen_failed, and the size note is already in the list.
  session.close(doc);
  auto reopened =
      for_job ? open_for_job(session, std::move(name), std::move(optimized->bytes),
                             std::move(password))
              : session.open(std::move(name), std::nullopt, std::move(optimized->bytes),
                             std::move(password));
  if (!reopened) return std::unexpected(EditError::reopen_failed(Reason::open(reopened.error())));
  return std::optional<DocId>(*reopened);
}

}  // namespace

// The listing order is not the numbering of the kinds: the header comes before the footer here but
// after it in kKinds. A position in this list must not be cast to a Kind.
std::vector<Step> Step::all() {
  return {step(Kind::RecognizeText),  step(Kind::ReduceFileSize),  step(Kind::RemoveHiddenInformation),
          step(Kind::Sanitize),       step(Kind::FlattenComments), step(Kind::FlattenFields),
          step(Kind::AddWatermark),   step(Kind::AddHeader),       step(Kind::AddFooter),
          step(Kind::SetTitle),       step(Kind::DetectFormFields), step(Kind::RunJavascript)};
}

// The matching row's index becomes the kind. "add_footer" is row 7, so it gives kind 7 with the
// text kept; "sanitize" is row 3 and drops any text given. An unknown id gives nothing.
std::optional<Step> Step::from_id(std::string_view id, std::string_view text) {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (kKinds[i].id != id) continue;
    return Step{static_cast<Kind>(i), kKinds[i].text ? std::string(text) : std::string()};
  }
  return std::nullopt;
}

std::string_view Step::id() const { return info(kind).id; }
std::string_view Step::title() const { return info(kind).title; }
bool Step::has_text() const { return info(kind).text; }

// What happened decides which fields are read. A Recognized note with count 120 reads "Recognize
// text: 120 words"; a Reduced one with 2000 and 1500 reads "Reduce file size: 2000 → 1500 bytes".
std::string StepNote::text() const {
  const std::string title(info(step).title);
  switch (what) {
    case What::Done:
      return title;
    case What::Recognized:
      return title + ": " + std::to_string(count) + " words";
    case What::FieldsFound:
      return title + ": " + std::to_string(count);
    case What::Reduced:
      return title + ": " + std::to_string(before) + " \u2192 " + std::to_string(after) + " bytes";
    case What::ScriptRaised:
      return title + ": " + script_error;
    case What::EditFailed:
      return title + ": " + (error ? error->message() : std::string());
  }
  return title;
}

// Step order matters: scans are recognized before they are reduced, so the smaller copy already
// holds the words. The page-number placeholders go into the footer text as written; nothing here
// expands them.
std::vector<Action> builtin() {
  return {
      {"Prepare for Distribution",
       "Remove hidden information and flatten comments and form fields, so recipients see only "
       "the pages.",
       {step(Kind::RemoveHiddenInformation), step(Kind::FlattenComments),
        step(Kind::FlattenFields)},
       true},
      {"Optimize Scanned Documents",
       "Make scans searchable, then make them smaller.",
       {step(Kind::RecognizeText), step(Kind::ReduceFileSize)},
       true},
      {"Add Page Numbers",
       "Number every page in the footer.",
       {step(Kind::AddFooter, "Page <<1>> of <<n>>")},
       true},
      {"Mark as Confidential",
       "A diagonal CONFIDENTIAL watermark on every page.",
       {step(Kind::AddWatermark, "CONFIDENTIAL")},
       true},
      {"Sanitize Documents",
       "Remove hidden information, metadata, scripts and embedded content, and rewrite the files.",
       {step(Kind::Sanitize)},
       true},
  };
}

// A returned id means the next step must use that document, and nullopt means it stays with doc.
// An error means the step could not be carried out, while a refused edit or a script that raised
// an error is only recorded in notes.
std::expected<std::optional<DocId>, EditError> apply_step(Session& session, DocId doc,
                                                          const Step& s,
                                                          std::vector<StepNote>& notes) {
  switch (s.kind) {
    case Kind::RecognizeText: {
      // Recognition reads a snapshot, and the session document changes only when apply_words runs,
      // so failed recognition leaves it as it was.
      auto snapshot = session.snapshot(doc);
      if (!snapshot) return std::unexpected(std::move(snapshot.error()));
      auto pages =
          ocr::recognize(*snapshot, {}, RecognizeOptions{"en", 300, true}, session.faults);
      if (!pages) return std::unexpected(std::move(pages.error()));
      auto words = ocr::apply_words(session, doc, *pages);
      if (!words) return std::unexpected(std::move(words.error()));
      StepNote note{s.kind, StepNote::What::Recognized};
      note.count = *words;
      notes.push_back(std::move(note));
      return std::nullopt;
    }
    case Kind::ReduceFileSize:
      return reduce_file_size(session, doc, notes);
    case Kind::DetectFormFields: {
      auto found = auto_detect_fields(session, doc, {});
      if (!found) return std::unexpected(found.error());
      StepNote note{s.kind, StepNote::What::FieldsFound};
      note.count = found->size();
      notes.push_back(std::move(note));
      return std::nullopt;
    }
    case Kind::RunJavascript: {
      // There are two levels of failure: a run that could not take place is returned as an error,
      // while an error raised by the script itself becomes a ScriptRaised note.
      auto outcome = run_javascript(session, doc, s.text);
      if (!outcome) return std::unexpected(outcome.error());
      StepNote note{s.kind, outcome->error ? StepNote::What::ScriptRaised : StepNote::What::Done};
      if (outcome->error) note.script_error = *outcome->error;
      notes.push_back(std::move(note));
      return std::nullopt;
    }
    default: {
      StepNote note{s.kind, StepNote::What::Done};
      // The note starts as Done and turns into EditFailed, with the error moved in, when the
      // session refuses the edit. The function still returns nullopt, not an error.
      if (auto applied = session.apply(doc, edit_of(s, all_pages(session, doc))); !applied) {
        note.what = StepNote::What::EditFailed;
        note.error = std::move(applied.error());
      }
      notes.push_back(std::move(note));
      return std::nullopt;
    }
  }
}

}  // namespace folium_engine::actions
