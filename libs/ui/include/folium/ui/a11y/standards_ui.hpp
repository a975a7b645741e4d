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

#include "folium/cos/bytes.hpp"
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
  // `issues` are what the last Save as PDF/A would have left: it was refused, the file
  // and the document left as they were.
  bool refused = false;
  // The active document is protected and Save as PDF/A asks first whether its copy may be
  // written without the protection.
  bool asking_unprotect = false;
};

// What the user can do about the problems a refused conversion lists: one translated line
// for each kind of problem among them, in a fixed order (fonts, appearances, colour,
// attachments, the rest).
std::vector<std::string> remedies(const std::vector<folium_preflight::Issue>& issues);
// The name Save as PDF/A suggests for the copy of `name`: "report.pdf" gives
// "report-PDFA.pdf".
std::string copy_name(std::string_view name);

// "PDF/A-2b" or "PDF/A-3b" (not translated).
std::string_view level_text(folium_preflight::Level level);
// What the dialog says a document declares: "PDF/A-" with the part and the conformance in
// lower case, or the translated "none".
std::string shown_conformance(const folium_preflight::Declared& declared);

}  // namespace folium_ui::standards_ui

namespace folium_ui {

class Standards : services::Uses<services::Documents, services::Notices, services::Dialogs> {
 public:
  explicit Standards(services::Services& services) : Uses(services) {}
  Standards(const Standards&) = delete;
  Standards& operator=(const Standards&) = delete;

  // "standards.pdfa": the dialog, without a verification shown.
  void open();
  // "Verify": the active document at the chosen level.
  void verify();
  // "Save as PDF/A": makes the converted copy of the active document. True when there is one
  // to save (the dialog then closes and `ask_where` asks for its file); false when the
  // conversion was refused (the dialog lists why) or failed (the notice says why). The
  // document and its file are never changed.
  bool convert();
  // Asks where the copy `convert` made goes and writes it there, never over the open file.
  void ask_where();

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
  // The copy `convert` made, waiting for its file.
  struct Copy {
    folium_engine::DocId doc;
    folium_preflight::Level level;
    folium_cos::bytes::Buffer bytes;
    std::string name;
  };
  std::optional<Copy> copy_;
};

}  // namespace folium_ui
