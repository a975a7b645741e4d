#pragma once
// The few steps the session takes through an entry instead of calling a library itself:
// where tests put a fault in the way (opening a store, the processor count, the recognition
// engine, signing's clock and authority), and the reads an open leaves for later (which tests
// hold back, count or make fail). The session calls every other operation of a library
// directly, those of the libraries still to come (XFA forms, tagging, optimisation) too: they
// refuse with their typed "{operation} is not built yet" error, or answer neutrally for
// queries, until they land. No entry takes the session: each takes the store and what else
// it reads.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/annot/links.hpp"
#include "folium/annot/upkeep.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/run_edit_features.hpp"
#include "folium/engine/signing.hpp"
#include "folium/engine/xfa_script_run.hpp"
#include "folium/edit/added.hpp"
#include "folium/forms/detect.hpp"
#include "folium/forms/values.hpp"
#include "folium/engine/ocr.hpp"
#include "folium/optimize/optimize.hpp"
#include "folium/sign/error.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/xfa/xfa.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/inspect/inspect.hpp"
#include "folium/render/inspect/open_error.hpp"

namespace folium_engine {

using Store = folium_cos::document::Document;
using Buffer = folium_cos::bytes::Buffer;

// The time budget of a form's opening scripts, and the memory their heap may take:
// the scripts come with the file, so both are bounded.
inline constexpr std::chrono::milliseconds OPENING_SCRIPT_BUDGET{3000};
inline constexpr std::size_t SCRIPT_HEAP_LIMIT = 64u << 20;

// How text recognition reads the pages, and what an optimisation does: the libraries'
// own settings under the names the session's callers use.
using RecognizeOptions = folium_ocr::OcrOptions;
using DownsampleRule = folium_optimize::DownsampleRule;
using OptimizeSettings = folium_optimize::OptimizeSettings;

// What field detection reads of one page: its index (0-based) and the words of its text.
struct DetectPage {
  std::size_t page = 0;
  std::vector<folium_forms::detect::Word> words;
};

// The session's fault entries: each defaults to the library call it stands for.
struct Faults {
  // ---- Faults: the steps where tests put a fault in the way ----
  // Opening a store from bytes: a store that fails to open.
  std::function<std::expected<Store, folium_cos::CosError>(
      Buffer, const std::optional<std::string>&, std::uint64_t)>
      open_store;
  // The count of processors the process may run on; 0 means unknown.
  std::function<unsigned()> processors;
  // Recognises the selected pages of a job with the process-wide engine; gives the
  // engine's message when it cannot be loaded. The caller applies the words as the
  // document's invisible text layer.
  std::function<std::expected<std::vector<ocr::OcrPage>, folium_ocr::OcrError>(const ocr::OcrJob&)>
      recognize_text;
  // What `sign` (signing.hpp) is handed to sign a store with: its clock and its
  // time-stamping authority.
  SignStore sign_inner;

  // ---- Reads an open leaves for later ----
  // Each is the library's own reader; the tests that hold one back, count it or make it
  // throw see the open draw its first page before the reads, read each once, and keep a
  // document whose later read fails.
  // The summary of the bytes; the store, when given, was opened from those very bytes, and
  // the objects its page walks read are taken instead of being parsed again. With a reading
  // to set, the font list may be left for it (`folium_render::inspect::inspect`).
  std::function<std::expected<folium_render::inspect::DocInfo, folium_render::OpenError>(
      const Buffer&, const std::optional<std::string>&, const Store*,
      folium_render::inspect::FontsReading*)>
      inspect;
  // The same, also leaving a plain file's comments, links and attachments to the reading it
  // sets, for an open that leaves its page reads for later.
  std::function<std::expected<folium_render::inspect::DocInfo, folium_render::OpenError>(
      const Buffer&, const std::optional<std::string>&, const Store*,
      folium_render::inspect::FontsReading*, folium_render::inspect::PartsReading*)>
      inspect_leaving_parts;
  // The summary of bytes that differ from those of a known summary only in the
  // geometry of some pages; nothing when it cannot be made that way.
  std::function<std::optional<folium_render::inspect::DocInfo>(
      const Buffer&, const std::optional<std::string>&, const folium_render::inspect::DocInfo&,
      const std::vector<folium_render::inspect::ChangedPage>&)>
      reinspect_pages;
  std::function<std::vector<folium_annot::links::LinkItem>(const Store&)> links;
  std::function<std::vector<folium_sign::pdf::SignatureInfo>(const Store&, const Buffer&,
                                                             const folium_sign::pdf::TrustStore&,
                                                             folium_sign::pdf::DigestCache&)>
      list_signatures;

  // Every entry at its default.
  static Faults defaults();
};

}  // namespace folium_engine
