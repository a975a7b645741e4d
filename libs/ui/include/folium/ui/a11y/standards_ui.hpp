#pragma once
// The PDF/A dialog's family: the chosen level and the last verification, what the active
// document declares (read again only when the document changes), and the operations behind
// the dialog's buttons. Verification and conversion run on the UI thread when a button is
// pressed; the application owns one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/preflight/preflight.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::standards_ui {

// The dialog's working state, kept while the window lives.
struct PdfaState {
  folium_preflight::Level level = folium_preflight::Level::A2b;
  // The last verification; absent: not verified yet.
  std::optional<std::vector<folium_preflight::Issue>> issues;
  // The last verification found a document that can't be read for editing.
  bool unreadable = false;
};

// "PDF/A-2b" or "PDF/A-3b" (not translated).
std::string_view level_text(folium_preflight::Level level);
// What the dialog says a document declares: "PDF/A-" with the part and the conformance in
// lower case, or the translated "none".
std::string shown_conformance(const folium_preflight::Declared& declared);

}  // namespace folium_ui::standards_ui

namespace folium_ui {

class Standards : services::Held {
 public:
  explicit Standards(services::Services& services) : services::Held(services) {}
  Standards(const Standards&) = delete;
  Standards& operator=(const Standards&) = delete;

  // "standards.pdfa": the dialog, without a verification shown.
  void open();
  // "Verify": the active document at the chosen level.
  void verify();
  // "Save as PDF/A": converts the active document in one undo step, verifies it again and
  // says the outcome in the notice.
  void convert();

  // The dialog's body; "Close" closes it. Gives the height used.
  float body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  void bind_dialogs(dialogs::DialogBindings& bindings);

  standards_ui::PdfaState state;
  // How the declared standards are read (a test counts the reads).
  std::function<folium_preflight::Declared(const folium_cos::document::Document&)> read_declared =
      folium_preflight::declared;

 private:
  // What the active document declares, read again only after it changed.
  const folium_preflight::Declared& declared_now();
  struct Declaration {
    folium_engine::DocId doc;
    const void* record = nullptr;
    std::uint64_t generation = 0;
    folium_preflight::Declared value;
  };
  std::optional<Declaration> declaration_;
};

}  // namespace folium_ui
