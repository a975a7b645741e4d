#pragma once
// The added-content family: its commands beside their actions, the pictures it brings in
// through the file dialog (added pictures, a page's picture replaced, a button's icon) and
// the edit group's sections of the tools panel. The object registers its commands itself;
// the screens that still hold the application reach it by the function below, and nothing
// else here sees the application.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "folium/ui/app/services.hpp"
#include "folium/ui/content/content_ui.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::marks_ui {
enum class MarksKind : std::uint8_t;
}  // namespace folium_ui::marks_ui

namespace folium_ui {

class ContentTools : services::Uses<services::Documents, services::Notices, services::Dialogs, services::Workspace>, public commands::FamilyTable<ContentTools, canvas::DocView*> {
 public:
  explicit ContentTools(services::Services& services)
      : Uses(services) {}

  // Runs the family's command `id` with the active tab's view (none on the home tab);
  // false for an id this family has no action for.
  bool run(std::string_view id, canvas::DocView* view);
  // The family's commands with an action of its own, in the table's order; the links'
  // commands in a table of their own.
  static std::span<const Entry> entries();
  static std::span<const Entry> link_entries();
  // Adds the family's commands to `registry`, each run on this object; the marks' dialogs
  // keep their drafts in `drafts`.
  void register_commands(CommandRegistry& registry, dialogs::DraftStore& drafts);
  // Every command of the family: those above, the marks' dialogs and those not built yet.
  static void declare_commands(commands::Declarations& out);

  // Where a picked picture goes: its file name (invalid sequences replaced) and bytes.
  using UsePicture = std::function<void(std::string name, folium_cos::bytes::Buffer bytes)>;
  // Shows the open-file dialog for a picture, titled `title`, for `target` (the answer is
  // dropped when that document changed meanwhile); reads the chosen file within the bound
  // and hands it to `use`. The refusals are notifications.
  void pick_image(std::string_view title, std::optional<folium_engine::DocId> target,
                  UsePicture use);
  // "Add image…": the picture goes centred onto the current page of the active document.
  void add_image_dialog();
  void add_image(std::string name, folium_cos::bytes::Buffer bytes);
  // Shows another picture in an added picture item, keeping its box, crop, turns and flips.
  void replace_image_dialog(content_ui::ItemRef item);
  // The chosen file replaces the picture `index` the page draws, where it stands.
  void replace_page_image_dialog(std::uint64_t page, std::size_t index);
  // The picture of a button field.
  void choose_field_image(std::string field);

  // The tools' record of each tab (the selected item, the box being typed), which follows
  // the tabs' lifecycle, and the record of `id`'s tab, made if it has none yet.
  services::PerTab<content_ui::ContentView>& tabs() { return tabs_; }
  content_ui::ContentView& tab(folium_engine::DocId id) { return tabs_[id]; }
  // The tools' keys on `view`: with an item selected and no box being typed, Delete or
  // Backspace removes the item (where `may_modify`), else Escape cancels its drag, then
  // the selection.
  void keys(loom_ui::gui::Context& ctx, canvas::DocView& view, bool may_modify);

  // The edit group's sections for the active tab once the text editor has none: the
  // picture or text box it has selected, else (with the add-text tool) the help and the
  // format of new boxes.
  void edit_sections(panels::Column& col, const theme::Tokens& tokens);
  // What another family draws in the edit group before these sections while it has
  // something to show (the open line editor's controls); true when it drew, and these
  // sections then give way. The composition root gives it.
  using FirstSection = std::function<bool(panels::Column& col, const theme::Tokens& tokens)>;
  void draw_first(FirstSection section) { first_section_ = std::move(section); }
  bool first_section(panels::Column& col, const theme::Tokens& tokens) const {
    return first_section_ && first_section_(col, tokens);
  }
  // What another family draws at the top of these sections under the edit-text tool (the
  // hints of the objects selected together); the composition root gives it.
  using Hints = std::function<void(panels::Column& col, const theme::Tokens& tokens)>;
  void draw_hints(Hints hints) { hints_ = std::move(hints); }

 private:
  void remove_header_footer(canvas::DocView* view);
  void remove_watermark(canvas::DocView* view);
  void remove_background(canvas::DocView* view);
  void forget_marks(marks_ui::MarksKind kind);
  void edit_text_tool(canvas::DocView* view);
  void add_text_tool(canvas::DocView* view);
  void add_image_command(canvas::DocView* view);
  void link_tool(canvas::DocView* view);
  // Links over the web addresses of the text that no link covers yet, in one step; and
  // every link of the document removed; each told with how many.
  void links_from_urls(canvas::DocView* view);
  void remove_all_links(canvas::DocView* view);
  void image_section(panels::Column& col, const theme::Tokens& tokens, content_ui::ItemRef item,
                     const content_ui::Added& picture);
  FirstSection first_section_;
  // The marks' drafts, once the commands are registered: a removed mark's settings go too.
  dialogs::DraftStore* drafts_ = nullptr;
  Hints hints_;
  services::PerTab<content_ui::ContentView> tabs_;
};

}  // namespace folium_ui
