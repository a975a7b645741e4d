#pragma once
// The operations of feature libraries that the session calls, one function each, held by
// the session. A library that lands fills its entries; until then the defaults answer
// neutrally for queries (no marks, signatures, XFA)
// and refuse changes with "{operation} is not built yet" in the error the caller expects.
// The entries of the object layer and the inspector are here too, so that tests can put
// faults into opening.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/foreign_state.hpp"
#include "folium/engine/run_edit_features.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/inspect/inspect.hpp"
#include "folium/render/inspect/open_error.hpp"

namespace folium_engine {

class Session;

using Store = folium_cos::document::Document;
using Buffer = folium_cos::bytes::Buffer;

// The time budget of a form's opening scripts, and the memory their heap may take:
// the scripts come with the file, so both are bounded.
inline constexpr std::chrono::milliseconds OPENING_SCRIPT_BUDGET{3000};
inline constexpr std::size_t SCRIPT_HEAP_LIMIT = 64u << 20;

// How text recognition reads the pages: the language, the rendering resolution, and
// whether pages that already hold text are left alone.
struct RecognizeOptions {
  std::string language = "en";
  float dpi = 300;
  bool skip_pages_with_text = true;
  friend bool operator==(const RecognizeOptions&, const RecognizeOptions&) = default;
};

// One kind of picture the optimiser shrinks: above `above_ppi` it is downsampled
// (bicubic) to `target_ppi` and compressed as JPEG at `quality`, when switched on.
struct DownsampleRule {
  bool on = true;
  double target_ppi = 150;
  double above_ppi = 225;
  std::uint8_t quality = 60;
  friend bool operator==(const DownsampleRule&, const DownsampleRule&) = default;
};

// What an optimisation does; the defaults are the "reduce file size" settings.
struct OptimizeSettings {
  DownsampleRule color_images;
  DownsampleRule gray_images;
  bool discard_thumbnails = true;
  bool discard_alternate_images = true;
  bool discard_tags = false;
  bool discard_print_settings = false;
  bool flate_unencoded_streams = true;
  bool remove_invalid_links = true;
  bool remove_unreferenced_destinations = true;
  std::vector<folium_redact::sanitize::Hidden> hidden;  // kinds of hidden information removed
  friend bool operator==(const OptimizeSettings&, const OptimizeSettings&) = default;
};

struct Features {
  // ---- Foundation (replaceable to inject faults) ----
  std::function<std::expected<Store, folium_cos::CosError>(
      Buffer, const std::optional<std::string>&, std::uint64_t)>
      open_store;
  // The summary of the bytes; the store, when given, was opened from those very bytes, and
  // the objects its page walks read are taken instead of being parsed again.
  std::function<std::expected<folium_render::inspect::DocInfo, folium_render::OpenError>(
      const Buffer&, const std::optional<std::string>&, const Store*)>
      inspect;
  // The summary of bytes that differ from those of a known summary only in the
  // geometry of some pages; nothing when it cannot be made that way.
  std::function<std::optional<folium_render::inspect::DocInfo>(
      const Buffer&, const std::optional<std::string>&, const folium_render::inspect::DocInfo&,
      const std::vector<folium_render::inspect::ChangedPage>&)>
      reinspect_pages;
  std::function<std::expected<void, folium_render::OpenError>(
      const Buffer&, const std::optional<std::string>&, std::uint64_t)>
      check_pages;
  // The processor count; 0 means unknown.
  std::function<unsigned()> processors;

  // ---- Added content ----
  std::function<folium_edit::added::Markers(const Store&)> scan_markers;

  // ---- Annotations ----
  // A copy of the store in which every annotation lacking an appearance has one, or
  // nothing when none lacked one.
  std::function<std::optional<Store>(const Store&, folium_annot::AppearanceCache&)>
      with_missing_appearances;
  std::function<std::vector<folium_annot::Summary>(const Store&)> summaries;
  std::function<std::vector<folium_annot::links::LinkItem>(const Store&)> links;

  // ---- Forms ----
  std::function<folium_forms::Fields(const Store&)> fields_with_adopted;
  std::function<std::vector<folium_forms::UndrawnField>(const Store&)> undrawn_fields;
  std::function<bool(const Store&)> need_appearances;
  // Removes the AcroForm action of push buttons whose XFA click script runs instead.
  std::function<void(Store&, const std::vector<folium_forms::Field>&)> mark_script_buttons;

  // ---- XFA ----
  std::function<std::optional<folium_xfa::Report>(const Store&)> existing_layout;
  std::function<std::expected<folium_xfa::Report, folium_xfa::XfaError>(Store&)> render_into;
  std::function<std::expected<void, std::string>(Store&)> xfa_redraw;
  // The full names of the fields whose values the XFA data changed.
  std::function<std::expected<std::vector<std::string>, std::string>(Store&)>
      xfa_values_from_datasets;
  std::function<std::expected<folium_xfa::model::Template, folium_xfa::XfaError>(const Store&)>
      template_of;
  // Runs the "initialize" and "docReady" events of the live form over `store` in the
  // order of its event list, then the calculations, within `budget` from now and a
  // script heap of at most `heap_limit` bytes; output goes to `output`.
  std::function<xfa::ScriptRun(Store& store, const folium_xfa::model::Template&,
                               std::chrono::milliseconds budget, std::size_t heap_limit,
                               js::JsOutput& output)>
      run_opening_scripts;
  // The form node path of the field's button when that node has a "click" script: the
  // button then runs as the XFA click event instead of its AcroForm script.
  std::function<std::optional<std::string>(const Store&, const folium_xfa::model::Template&,
                                           const std::string& field)>
      xfa_click_script;

  // ---- Signatures ----
  std::function<std::vector<folium_sign::pdf::SignatureInfo>(const Store&, const Buffer&,
                                                             const folium_sign::pdf::TrustStore&,
                                                             folium_sign::pdf::DigestCache&)>
      list_signatures;
  std::function<std::expected<std::vector<std::uint8_t>, folium_sign::SignError>(
      const Store&, const folium_sign::pdf::Signer&, const folium_sign::pdf::SignOptions&)>
      sign_inner;

  // ---- Creation ----
  std::function<std::expected<Store, folium_create::CreateError>(double width, double height,
                                                                 std::uint32_t count)>
      blank;

  // ---- Operations on a whole session document ----
  // Recognises the text of the pages (empty: all) and applies it as an invisible text
  // layer; gives the words recognised on each page handled, or the error's text.
  std::function<std::expected<std::vector<std::size_t>, std::string>(
      Session&, DocId, const std::vector<std::size_t>& pages, const RecognizeOptions&)>
      recognize_text;
  // The bytes of an optimised copy of the document; the document is not changed.
  std::function<std::expected<Buffer, EditError>(const Session&, DocId, const OptimizeSettings&)>
      optimized_bytes;
  // Detects form fields on every page from the page content and applies them as one
  // edit; gives the names of the fields added.
  std::function<std::expected<std::vector<std::string>, EditError>(Session&, DocId)>
      auto_detect_fields;

  // ---- Edits (carrying out each variant) ----
  EditFeatures edits = EditFeatures::defaults();

  // Every entry at its default.
  static Features defaults();
};

}  // namespace folium_engine
