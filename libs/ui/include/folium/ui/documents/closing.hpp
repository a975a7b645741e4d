#pragma once
// The records of saving and closing: files written into a folder, the pending close and
// its answer, the permissions-password prompt, and the small records that ride along
// with an open-password prompt until the document opens.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/render/inspect/link_target.hpp"

namespace folium_ui {

// A place inside a linked PDF to show once it opens: none, a page with its view, or a
// named destination.
using RemoteDestination = folium_render::inspect::RemoteDestination;

namespace closing {

// A prepared file to write into a folder: its name and contents.
struct OutFile {
  std::string name;
  folium_cos::bytes::Buffer contents;
};

// The answer to the save-before-close question.
enum class CloseChoice : std::uint8_t { DontSave = 0, Save = 1, Cancel = 2 };

// The pending close: one tab (by document), the window, or every tab.
struct PendingClose {
  enum class Kind : std::uint8_t { Tab, Window, AllTabs };
  Kind kind = Kind::Tab;
  folium_engine::DocId doc;  // with `Tab`
  friend bool operator==(const PendingClose&, const PendingClose&) = default;
  static PendingClose tab(folium_engine::DocId id) { return {Kind::Tab, id}; }
  static PendingClose window() { return {Kind::Window, {}}; }
  static PendingClose all_tabs() { return {Kind::AllTabs, {}}; }
};

// The one pending request for a document's permissions password.
struct UnlockPrompt {
  std::string name;
  std::string password;
  std::optional<std::string> error;
  folium_engine::DocId doc;
  std::optional<std::string> command;
};

}  // namespace closing

// What waits to close: one tab, every tab and then the window, or every tab.
using CloseRequest = closing::PendingClose;

// The permissions-password prompt of an open document.
using UnlockPrompt = closing::UnlockPrompt;

namespace saving {
// The file name Save As suggests for a document's display name: Invoice.XML gives
// Invoice.pdf, report.pdf stays, scan gives scan.pdf, Notes.Pdf gives Notes.Pdf.pdf.
std::string suggested_name(std::string_view name);
}  // namespace saving
}  // namespace folium_ui
