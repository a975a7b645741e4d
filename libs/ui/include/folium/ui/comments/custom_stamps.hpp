#pragma once
// Stamps: the user's own stamps and the Create Custom Stamp draft, with the operations that
// arm a stamp as the page tool and make a new one from a file, the palette's section of
// them and the dialog's body (comments/stamps_ui.cpp). Built from the notice, the dialog
// and the workspace services; the application owns one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/comments/stamps_ui.hpp"

namespace folium_ui {

class CustomStamps {
 public:
  explicit CustomStamps(services::Services& services)
      : notices_(services.notices), dialogs_(services.dialogs), workspace_(services.workspace) {}
  CustomStamps(const CustomStamps&) = delete;
  CustomStamps& operator=(const CustomStamps&) = delete;

  // Arms a standard stamp, or the custom stamp at `index`, as the page tool.
  void arm(folium_annot::StampKind kind);
  void arm_custom(std::size_t index);
  // Asks for a PDF or image file to make a stamp from.
  void pick_file();
  // Checks the file's size and the room left, fills the draft and opens the dialog.
  void start_custom(std::string file, std::vector<std::uint8_t> bytes);
  // OK in the Create Custom Stamp dialog: the draft becomes the last stamp, armed.
  void create_custom();

  // The palette's last section from `top`: the custom stamps under their category headings
  // (written in `heading_colour`), each arming its stamp, with a menu that deletes it, and
  // the button that starts making a new one. Returns the y below it.
  float palette_section(loom_ui::gui::Ui& ui, float top, theme::Color heading_colour);
  // The Create Custom Stamp dialog's body, editing the draft.
  float create_body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // Binds the Create Custom Stamp dialog's body to this object.
  void bind_dialogs(dialogs::DialogBindings& bindings);

  // The draft the Create Custom Stamp dialog edits.
  stamps_ui::StampDraft& draft() { return draft_; }
  const stamps_ui::StampDraft& draft() const { return draft_; }
  // The user's own stamps, in palette order (an index is a stamp's only name); replaced
  // whole when the settings are read back.
  const std::vector<stamps_ui::CustomStamp>& custom() const { return custom_; }
  void set_custom(std::vector<stamps_ui::CustomStamp> stamps) { custom_ = std::move(stamps); }
  // Adds a stamp at the end as it is, without the checks of `create_custom`.
  void add_custom(stamps_ui::CustomStamp stamp) { custom_.push_back(std::move(stamp)); }

 private:
  bool armed(std::size_t index) const;

  services::Notices& notices_;
  services::Dialogs& dialogs_;
  services::Workspace& workspace_;
  stamps_ui::StampDraft draft_;
  std::vector<stamps_ui::CustomStamp> custom_;
};


}  // namespace folium_ui
