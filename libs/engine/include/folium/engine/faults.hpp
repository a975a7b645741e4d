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
#include "folium/engine/reads.hpp"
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
  // Asked before each read named by `ReadKind` (reads.hpp): it may hold the read back,
  // count it, or fail it with an error. Empty, every read goes ahead.
  ReadGate read_gate;

  // Every entry at its default.
  static Faults defaults();
};

}  // namespace folium_engine
