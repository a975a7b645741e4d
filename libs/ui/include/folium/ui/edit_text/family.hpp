#pragma once
// The text-editing family of "Edit text & images": the picture menu and the requests it
// leaves (turning and deleting go to the tab's queued edit; replacing, saving and copying
// are carried out after the pages are drawn), the edit group's section while a line
// editor is open, and loading a font file into a page. It reaches the documents, the
// notice, the file dialogs and the clipboard through the narrow services; the tables made
// once for every application reach its object through the function below.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "folium/ui/app/services.hpp"
#include "folium/ui/edit_text/edit_view.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui {

class TextEditing : services::Uses<services::Documents, services::Notices, services::Jobs, services::Dialogs, services::Workspace> {
 public:
  explicit TextEditing(services::Services& services)
      : Uses(services) {}
  TextEditing(const TextEditing&) = delete;
  TextEditing& operator=(const TextEditing&) = delete;

  // What opens the dialog that replaces picture `index` of `page` (another family's
  // dialog, which the composition root names); nothing happens while none is given.
  using ReplaceImage = std::function<void(std::uint64_t page, std::size_t index)>;
  void on_replace_image(ReplaceImage replace) { replace_image_ = std::move(replace); }

  // The family's record of each tab, which follows the tabs' lifecycle, and the record of
  // `id`'s tab, made if it has none yet.
  services::PerTab<edit_text_ui::EditView>& tabs() { return tabs_; }
  const services::PerTab<edit_text_ui::EditView>& tabs() const { return tabs_; }
  edit_text_ui::EditView& tab(folium_engine::DocId id) { return tabs_[id]; }
  // The hints of the objects selected together in the active tab, one label a line.
  void object_hints(panels::Column& col, const theme::Tokens& tokens);

  // Draws the open picture menu of `view` and acts on its choice.
  void image_menu(loom_ui::gui::Context& ctx, canvas::DocView& view,
                  const folium_engine::Document& doc, bool may_modify);
  // Carries out the request the menu left.
  void carry_out_request(canvas::DocView& view, const edit_text_ui::ImageRequest& request);
  // Copies picture `image` of page `page` (both from 0) of the view's document as an image
  // file in the copy folder and puts that file on the clipboard; the notice tells how it went.
  void copy_page_image_file(const canvas::DocView& view, std::uint64_t page, std::size_t image);

  // The edit group's section while the active tab has a line editor: the font chooser,
  // the format panel and the extra controls on a copy of the editor; a change applies at
  // once, and the editor takes the result as its baseline. True when it drew (an editor
  // is open).
  bool editor_sections(panels::Column& col, const theme::Tokens& tokens);
  // Loads the font file at `path` into the active document's `page` ("Load document
  // font"): at most 16 MiB is read, a larger file is refused before anything is parsed; a
  // refusal is shown and the line editor stays open.
  void load_font_file(std::size_t page, const std::string& path);

 private:
  ReplaceImage replace_image_;
  services::PerTab<edit_text_ui::EditView> tabs_;
};


}  // namespace folium_ui
