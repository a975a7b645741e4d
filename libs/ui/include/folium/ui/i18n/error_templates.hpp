#pragma once
// The libraries' error tables, gathered for the list of interface texts and its check: the
// build lists every template as it lists command labels, so that a catalogue without one
// fails the catalogue test. A library that takes the shared error shape adds its table
// here. Header only: the text-list tool reads it without linking the screens.

#include <string_view>
#include <vector>

#include "folium/a11y/check.hpp"
#include "folium/a11y/error.hpp"
#include "folium/a11y/finding_texts.hpp"
#include "folium/a11y/report.hpp"
#include "folium/annot/annot.hpp"
#include "folium/compare/compare.hpp"
#include "folium/cos/error.hpp"
#include "folium/create/create.hpp"
#include "folium/edit/error.hpp"
#include "folium/engine/camera_error.hpp"
#include "folium/engine/dates.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/engine/open_warning.hpp"
#include "folium/engine/signature_preview.hpp"
#include "folium/engine/signature_scan.hpp"
#include "folium/engine/undrawn_field.hpp"
#include "folium/engine/xfa_notes.hpp"
#include "folium/feature/error.hpp"
#include "folium/feature/fault.hpp"
#include "folium/fiscal/danfe_pdf.hpp"
#include "folium/fiscal/xml_tree.hpp"
#include "folium/forms/error.hpp"
#include "folium/js/formcalc_error.hpp"
#include "folium/js/script_error.hpp"
#include "folium/measure/error.hpp"
#include "folium/ocr/error.hpp"
#include "folium/optimize/error.hpp"
#include "folium/organize/error.hpp"
#include "folium/organize/outline_error.hpp"
#include "folium/preflight/error.hpp"
#include "folium/preflight/issues.hpp"
#include "folium/print/error.hpp"
#include "folium/redact/error.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/render/inspect/warning.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/sign/error.hpp"
#include "folium/xfa/error.hpp"
#include "folium/xfa/warning.hpp"
#include "folium/xfdf/error.hpp"
#include "folium/ui/clipboard_error.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "loom/print/error.hpp"

namespace folium_ui::i18n {

// One library's templates, named for where the text list says they come from.
struct ErrorTable {
  std::string_view library;
  std::vector<std::string_view> templates;
};

template <class Kind, std::size_t N>
ErrorTable error_table(std::string_view library, const folium_feature::Templates<Kind, N>& rows) {
  ErrorTable table{library, {}};
  table.templates.reserve(N);
  for (const auto& row : rows) table.templates.push_back(row.text);
  return table;
}

// The XFA runner's notes but the two that count what was left out, which the screens say
// with plural forms (their texts are listed from those calls).
inline ErrorTable runner_note_table() {
  using K = folium_engine::xfa::RunnerNoteKind;
  ErrorTable table{"the XFA runner's notes", {}};
  for (const auto& row : folium_engine::xfa::kRunnerNoteTemplates)
    if (row.kind != K::Stopped && row.kind != K::TooMuchOutput) table.templates.push_back(row.text);
  return table;
}

// The print back end keeps its templates in a table of its own: the toolkit knows nothing
// of the application's shape.
inline ErrorTable spooler_table() {
  ErrorTable table{"print back end", {}};
  for (const auto& row : loom_print::Error::TEMPLATES) table.templates.push_back(row.english);
  return table;
}

// The system's reasons, said through the catalogue wherever a carrier kept the number.
inline ErrorTable system_table() {
  ErrorTable table{"the system's reasons", {}};
  for (const auto& row : kSystemReasons) table.templates.push_back(row.english);
  return table;
}

// The PDF/A library's issues keep their templates beside their clauses.
inline ErrorTable pdfa_issue_table() {
  ErrorTable table{"PDF/A issues", {}};
  for (const auto& row : folium_preflight::kIssueTemplates) table.templates.push_back(row.text);
  return table;
}

// The accessibility checker's words that its options, its tab and its saved report show:
// each rule's name, description and explanation, the categories, the statuses, the
// sentences of its findings and the report's own words.
inline ErrorTable a11y_check_table() {
  ErrorTable table{"the accessibility checker", {}};
  for (std::size_t i = 0; i < folium_a11y::RULE_COUNT; ++i) {
    const auto rule = static_cast<folium_a11y::Rule>(i);
    table.templates.push_back(folium_a11y::rule_name(rule));
    table.templates.push_back(folium_a11y::rule_description(rule));
    table.templates.push_back(folium_a11y::rule_explanation(rule));
  }
  for (std::size_t c = 0; c < folium_a11y::CATEGORY_COUNT; ++c)
    table.templates.push_back(folium_a11y::category_name(static_cast<folium_a11y::Category>(c)));
  for (folium_a11y::Status status : folium_a11y::kStatuses)
    table.templates.push_back(folium_a11y::status_word(status));
  for (std::string_view text : folium_a11y::finding_text::kAll) table.templates.push_back(text);
  for (std::string_view word : folium_a11y::report::kReportWords) table.templates.push_back(word);
  return table;
}

inline std::vector<ErrorTable> error_tables() {
  return {
      error_table("cos", folium_cos::kCosTemplates),
      error_table("the feature libraries", folium_feature::kFeatureTemplates),
      error_table("XFA forms", folium_xfa::kXfaTemplates),
      error_table("why an XFA form could not be read", folium_xfa::kXfaReasonTemplates),
      error_table("what laying an XFA form out left out", folium_xfa::kLayoutWarningTemplates),
      error_table("faults", folium_feature::kFaultTemplates),
      error_table("opening a document", folium_render::kOpenTemplates),
      error_table("reading colours", folium_render::reading::kReadingColorsTemplates),
      error_table("measuring", folium_measure::kMeasureTemplates),
      error_table("text recognition", folium_ocr::kOcrTemplates),
      error_table("why the text recognition engine did not start", folium_ocr::kOcrProblemTemplates),
      error_table("print", folium_print::kPrintTemplates),
      error_table("optimising", folium_optimize::kOptimizeTemplates),
      error_table("accessibility", folium_a11y::kA11yTemplates),
      error_table("tags", folium_a11y::kTagTemplates),
      error_table("alternate text", folium_a11y::kAltTemplates),
      error_table("PDF/A", folium_preflight::kPreflightTemplates),
      pdfa_issue_table(),
      a11y_check_table(),
      error_table("sign", folium_sign::kSignTemplates),
      error_table("redaction", folium_redact::kRedactTemplates),
      error_table("edit", folium_edit::kEditTemplates),
      error_table("the session", folium_engine::kSessionTemplates),
      error_table("the session's reasons", folium_engine::kReasonTemplates),
      error_table("forms", folium_forms::kFormTemplates),
      error_table("annotations", folium_annot::kAnnotTemplates),
      ErrorTable{"annotations' undrawable text",
                 {folium_annot::kUndrawablePlaces.begin(), folium_annot::kUndrawablePlaces.end()}},
      error_table("page organisation", folium_organize::kOrganizeTemplates),
      error_table("bookmarks", folium_organize::outline::kOutlineTemplates),
      error_table("form data", folium_xfdf::kDataTemplates),
      error_table("the XML reader", folium_xfdf::xml::kXmlTemplates),
      error_table("creating PDFs", folium_create::kCreateTemplates),
      error_table("TIFF colour models", folium_create::kTiffColourTemplates),
      error_table("TIFF colour types", folium_create::kTiffTypeTemplates),
      error_table("fiscal documents", folium_fiscal::danfe_pdf::kFiscalTemplates),
      error_table("fiscal XML", folium_fiscal::kXmlTemplates),
      error_table("dates", folium_engine::dates::kDateTemplates),
      error_table("a document's warnings", folium_render::inspect::kDocWarningTemplates),
      error_table("the session's warnings", folium_engine::kOpenWarningTemplates),
      runner_note_table(),
      error_table("why the XFA runner stopped", folium_engine::xfa::kStopReasonTemplates),
      error_table("why an XFA script did not run to its end", folium_js::kScriptErrorTemplates),
      error_table("an XFA script's notes on its caps", folium_js::kScriptNoteTemplates),
      error_table("a FormCalc script's own errors", folium_js::formcalc::kFormCalcTemplates),
      error_table("form fields their fonts cannot draw", folium_engine::kUndrawnFieldTemplates),
      error_table("the jobs service", folium_engine::jobs::kJobsTemplates),
      error_table("the compare report", folium_compare::kReportTemplates),
      error_table("signature pictures", folium_engine::signature_image::kSignatureImageTemplates),
      error_table("signature photos", folium_engine::signature_scan::kScanTemplates),
      error_table("camera pages", folium_engine::camera::kCameraTemplates),
      error_table("signature previews", folium_engine::signature_image::kPreviewTemplates),
      error_table("the clipboard", kClipboardTemplates),
      spooler_table(),
      system_table(),
  };
}

}  // namespace folium_ui::i18n
