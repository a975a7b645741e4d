#pragma once
// The few steps the session takes through an entry instead of calling a library itself:
// where tests put a fault in the way (opening a store, the processor count, the recognition
// engine, signing's clock and authority), and the reads an open leaves for later (which tests
// hold back, count or make fail). The session calls every other operation of a library
// directly, those of the libraries still to come (XFA forms, tagging, optimisation) too: they
// refuse with their typed "{operation} is not built yet" error, or answer neutrally for
// queries, until they land. No entry takes the session: each takes the store and what else
// it reads.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/read_gate.hpp"
#include "folium/engine/sign_store.hpp"

// The entries' types by name only: a file that holds the record needs none of the libraries
// behind them, and one that calls an entry includes what it calls.
namespace folium_cos {
class CosError;
}
namespace folium_cos::document {
class Document;
}
namespace folium_ocr {
class OcrError;
}
namespace folium_engine::ocr {
struct OcrJob;
struct OcrPage;
}  // namespace folium_engine::ocr

namespace folium_engine {

using Store = folium_cos::document::Document;
using Buffer = folium_cos::bytes::Buffer;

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
