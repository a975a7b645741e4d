/*
 * Pairs the error templates of each screen family listed here with a short English phrase for the
 * work that failed, and hands the pairs back as one list built on request, with no registration
 * step or shared state behind it.
 */
#pragma once
// The screens' own error tables, gathered beside the libraries' (i18n/error_templates.hpp)
// for the list of interface texts and its check: a family that gives its refusals kinds
// adds its table here. Header only, as the libraries' list is.

#include <vector>

#include "folium/ui/canvas/fit_error.hpp"
#include "folium/ui/canvas/snapshot.hpp"
#include "folium/ui/combine/range_error.hpp"
#include "folium/ui/comments/tool_option_error.hpp"
#include "folium/ui/documents/open_failure.hpp"
#include "folium/ui/documents/reveal.hpp"
#include "folium/ui/edit_text/image_copy.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/fill_sign/scan.hpp"
#include "folium/ui/forms/action_refusal.hpp"
#include "folium/ui/forms/shared_props_error.hpp"
#include "folium/ui/i18n/error_templates.hpp"
#include "folium/ui/ocr/file_error.hpp"
#include "folium/ui/panels/attachment_error.hpp"
#include "folium/ui/panels/layout_error.hpp"
#include "folium/ui/updates/update_error.hpp"

namespace folium_ui {

// Inline, so that several source files can include this header without defining the function
// twice. Each call builds a new vector, so a caller may sort or extend its result without changing
// what another caller gets.
inline std::vector<i18n::ErrorTable> screen_error_tables() {
  // The vector keeps the order written here. Its elements are copied out of the braced list, so
  // ErrorTable has to stay copyable. A family left out still compiles and is just absent from the
  // result; a new row also needs the header declaring its templates included above.
  return {
      i18n::error_table("opening and creating documents", kOpenFailureTemplates),
      i18n::error_table("combining files' page ranges", combine_ui::kRangeTemplates),
      i18n::error_table("showing a file in the file manager", tab_context::kRevealTemplates),
      i18n::error_table("fitting the view", canvas::kFitTemplates),
      i18n::error_table("taking a snapshot", canvas::kSnapshotTemplates),
      i18n::error_table("the comment tool option", comments::kToolOptionTemplates),
      i18n::error_table("a field's actions", prepare::kActionRefusalTemplates),
      i18n::error_table("shared field properties", bulk_fields::kSharedPropsTemplates),
      i18n::error_table("the update check", updates::kUpdateTemplates),
      i18n::error_table("scanning a signature photo", fill_sign::kScanStopTemplates),
      i18n::error_table("making files searchable", ocr_ui::kFileErrorTemplates),
      i18n::error_table("reading a file", files::kReadFailureTemplates),
      i18n::error_table("reading an attachment", panels::kAttachmentTemplates),
      i18n::error_table("the panel layout", docking::kLayoutTemplates),
      i18n::error_table("copying a picture as a file", image_pick::kCopyFileTemplates),
  };
}

}  // namespace folium_ui
