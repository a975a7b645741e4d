#pragma once
// The words of a file-dialog request: the dialog's kind and filters, what the picked files
// are for, the document it was made for and what runs with the answer.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/engine/doc_id.hpp"

namespace folium_ui::pickers {

// The four dialog kinds, in this order.
enum class AskKind : std::uint8_t { OpenFile, OpenFiles, PickFolder, SaveFile };

// A native dialog as asked for: ordered filters (a label and extensions without dots),
// an optional title (empty: none), starting folder and file name. `multiple` is kept for
// the callers that build a request before they know the kind.
struct DialogRequest {
  std::string title;
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;
  bool multiple = false;
  std::optional<std::string> folder;
  std::optional<std::string> file_name;
};

// What files picked through the file dialogs' `pick` are for; no purpose means open.
enum class PickPurpose : std::uint8_t {
  DocumentFont,
  Combine,
  InsertPages,
  ReplacePages,
  RecognizeText,
  CreatePdf,
  ConvertToFolder,
  WordList
};
// A purpose with its payload (the page of the text being edited, for `DocumentFont`).
struct PickFor {
  PickPurpose purpose = PickPurpose::Combine;
  std::uint64_t page = 0;
  friend bool operator==(const PickFor&, const PickFor&) = default;
};

// The document a request was made for.
struct NoTarget {
  friend bool operator==(const NoTarget&, const NoTarget&) = default;
};
struct KnownDocument {
  folium_engine::DocId doc;
  std::uint64_t changes = 0;
  friend bool operator==(const KnownDocument&, const KnownDocument&) = default;
};
struct MissingDocument {
  folium_engine::DocId doc;
  friend bool operator==(const MissingDocument&, const MissingDocument&) = default;
};
using PickTarget = std::variant<NoTarget, KnownDocument, MissingDocument>;

// What runs in the frame with the paths picked; it captures what it works on.
using Continuation = std::function<void(std::vector<std::string>)>;

// Work done on the worker once the dialog gave paths (reading a chosen file, so that the
// frame never waits on the disk); it gives the continuation the frame runs instead.
using WorkerStep = std::function<Continuation(const std::vector<std::string>& paths)>;

}  // namespace folium_ui::pickers
