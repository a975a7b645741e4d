#pragma once
// The Document Properties dialog's draft: the information texts and the initial view as
// typed, made for the active document when the dialog opens and dropped when it closes.

#include <cstdint>
#include <string>

#include "folium/engine/doc_id.hpp"
#include "folium/organize/view.hpp"

namespace folium_ui::dialogs {

// The dialog's pages, in the order of its tabs.
enum class PropertiesPage : std::uint8_t { Description, InitialView, Security, Fonts, Advanced };

struct InfoDraft {
  folium_engine::DocId doc{};
  std::string title, author, subject, keywords;
};
struct ViewDraft {
  folium_engine::DocId doc{};
  folium_organize::view::InitialView view;  // the default for a document without an object store
};

struct PropertiesDraft {
  InfoDraft info;
  ViewDraft view;
  // Whether the Advanced tab's "Repair log" section is open (closed for each new draft).
  bool repair_log_open = false;
};

}  // namespace folium_ui::dialogs
