// The context menu of a picture selected with "Edit text & images", and what its entries
// ask of the document area: turning, mirroring and deleting go to the tab's queued edit;
// replacing, saving and copying leave a request carried out after the pages are drawn.

#include <algorithm>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/edit_text/family.hpp"
#include "folium/ui/edit_text/image_copy.hpp"
#include "folium/ui/edit_text/images.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/menu_parts.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/widgets.hpp"

namespace folium_ui {
namespace edit_text_ui {
namespace {

// Draws the popup for one picture and turns a click on a row into either an edit in the view's
// queued slot or a request stored on the tab's ImagesView. carry_out_request later takes such a
// request and passes it to the replace callback, the save dialog or the workspace. Menu and
// request name the picture by page and index alone, so the drawing, saving and copying paths read
// the picture list again and check the index before using it.
constexpr float kInset = 4;

// Two families need mapping because their media type is not simply the extension: "jpg" gives
// image/jpeg and "tif" gives image/tiff. Any other extension is appended as it stands, so "png"
// gives image/png.
std::string media_type(std::string_view extension) {
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "tif" || extension == "tiff") return "image/tiff";
  return "image/" + std::string(extension);
}

}  // namespace

// Page and index count from zero inside the program and from one in the name: page 0, index 2 and
// "png" give "Image page 1 #3.png". The extension comes without its dot.
std::string saved_image_name(std::uint64_t page, std::size_t index, const std::string& extension) {
  return "Image page " + std::to_string(page + 1) + " #" + std::to_string(index + 1) + "." +
         extension;
}

}  // namespace edit_text_ui

void TextEditing::image_menu(loom_ui::gui::Context& ctx, canvas::DocView& view,
                             const folium_engine::Document& doc, bool may_modify) {
  using edit_text_ui::ImageRequest;
  using edit_text_ui::kInset;
  using folium_engine::Edit;
  using folium_engine::ImageEdit;
  using loom_ui::gui::Rect;
  edit_text_ui::ImagesView& pictures = tabs_[view.doc].images;
  auto& menu = pictures.menu;
  if (!menu) return;
  // The menu state is dropped here, not just left undrawn, so the menu does not come back by
  // itself when the tab is active again.
  if (view.inactive || !may_modify) {
    menu.reset();
    return;
  }
  // The list is read afresh on each call because the document may have changed since the menu
  // opened. If it shrank from three pictures to two, a menu for index 2 closes here before the
  // index is used.
  const auto images = folium_engine::page_images(doc, menu->page);
  if (menu->index >= images.size()) {
    menu.reset();
    return;
  }
  // A form drawn like a picture can be turned, mirrored and deleted, not replaced or saved.
  const bool bitmap = !images[menu->index].in_form;
  const Rect all = ctx.content_rect();
  const float w = menu_parts::kMenuWidth + 2 * kInset;
  // The true height is known only once the rows have been laid out. Until then nine rows are
  // assumed, one for each row call below, so a row added there needs the estimate raised too.
  const float h = (menu->height > 0 ? menu->height : menu_parts::kMenuRow * 9) + 2 * kInset;
  // The inner min pulls the menu back from the right edge, and the outer max wins when the menu is
  // wider than the area, keeping its left side visible. In an area from 0 to 800 a menu 200 wide
  // opened at 700 lands at 600.
  const float x = std::max(all.x0, std::min(menu->at.x, all.x1 - w));
  const float y = std::max(all.y0, std::min(menu->at.y, all.y1 - h));
  const Rect frame{x, y, x + w, y + h};
  loom_ui::gui::Ui layer = widgets::popup_layer(ctx, theme::Tokens::get(ctx), "image-context-menu", frame);
  (void)layer.interact("image-menu-frame", frame, loom_ui::gui::Role::Group, "", {false, false, false});
  loom_ui::gui::Ui rows = layer.child(view.doc.value, {frame.x0 + kInset, frame.y0 + kInset,
                                                       frame.x1 - kInset, frame.y1 - kInset});
  const std::uint64_t page = menu->page;
  const std::size_t index = menu->index;
  // Each row moves this down past itself, so after the last one its distance from the top is the
  // height kept for the next frame.
  float at = rows.rect().y0;
  bool close = false;
  // The slot holds one edit, so a new one replaces whatever was still waiting there. Closing is
  // only flagged, because the menu state is still read further down.
  const auto edit = [&](ImageEdit change) {
    view.queued_edit = Edit{Edit::EditImage{static_cast<std::size_t>(page), index, std::move(change)}};
    close = true;
  };
  const auto request = [&](ImageRequest::Kind kind) {
    pictures.request = ImageRequest{kind, page, index};
    close = true;
  };
  using menu_parts::row;
  if (row(rows, at, 1, i18n::t("Rotate Clockwise"), true).clicked) edit(ImageEdit::Rotate{1});
  // The count is in clockwise quarter turns, so three of them make one turn the other way.
  if (row(rows, at, 2, i18n::t("Rotate Counterclockwise"), true).clicked) edit(ImageEdit::Rotate{3});
  if (row(rows, at, 3, i18n::t("Flip Horizontal"), true).clicked) edit(ImageEdit::Flip{true});
  if (row(rows, at, 4, i18n::t("Flip Vertical"), true).clicked) edit(ImageEdit::Flip{false});
  if (row(rows, at, 5, i18n::t("Replace Image\u2026"), bitmap).clicked)
    request(ImageRequest::Kind::Replace);
  if (row(rows, at, 6, i18n::t("Save Image As\u2026"), bitmap).clicked)
    request(ImageRequest::Kind::SaveAs);
  if (row(rows, at, 7, i18n::t("Copy Image"), true).clicked) request(ImageRequest::Kind::Copy);
  if (row(rows, at, 8, i18n::t("Copy Image in Original Format"), true).clicked)
    request(ImageRequest::Kind::CopyFile);
  if (row(rows, at, 9, i18n::t("Delete"), true).clicked) {
    // The pick holds an index. Left in place after the deletion, it would name whichever picture
    // moves into that position.
    pictures.pick.reset();
    edit(ImageEdit::Delete{});
  }
  menu->height = at - rows.rect().y0;
  close = close || ctx.consume_key(loom_ui::gui::Key::Escape);
  // The press that opened the menu may still be reported in the opening frame. Skipping that frame
  // keeps it from counting as a press outside and closing the menu at once.
  if (ctx.frame_number() != menu->opened && widgets::pressed_outside(ctx, frame)) close = true;
  if (close) menu.reset();
}

// Replace and CopyFile leave early: the first needs only the callback, and copy_page_image_file
// makes its own checks. SaveAs and Copy share the permission and index checks below. A failed
// check ends quietly, while a failed read or copy shows a notice.
void TextEditing::carry_out_request(canvas::DocView& view,
                                    const edit_text_ui::ImageRequest& request) {
  using edit_text_ui::ImageRequest;
  using edit_text_ui::media_type;
  using Kind = ImageRequest::Kind;
  if (request.kind == Kind::Replace) {
    if (replace_image_) replace_image_(request.page, request.index);
    return;
  }
  if (request.kind == Kind::CopyFile) {
    copy_page_image_file(view, request.page, request.index);
    return;
  }
  const folium_engine::Document* doc = documents_.document(view.doc);
  // Saving a picture to a file also depends on the permission to copy, since both take content out
  // of the document.
  if (doc == nullptr || !documents_.may_copy(view.doc)) return;
  const std::size_t page = request.page;
  if (request.index >= folium_engine::page_images(*doc, page).size()) return;
  if (request.kind == Kind::SaveAs) {
    auto file = folium_engine::page_image_file(*doc, page, request.index);
    if (!file) {
      notices_.notify("Couldn't save the image: {e}", {{"e", i18n::describe(file.error())}});
      return;
    }
    const std::string name = edit_text_ui::saved_image_name(request.page, request.index, file->extension);
    std::vector<closing::OutFile> out;
    out.push_back({name, folium_cos::bytes::make_buffer(std::move(file->bytes))});
    (void)dialogs_.save_files(std::move(out), std::string(i18n::t("Save image")));
    return;
  }
  if (request.kind == Kind::Copy) {
    auto pixels = folium_engine::page_image_rgba(*doc, page, request.index);
    if (!pixels) {
      notices_.notify("Couldn't copy the image: {e}", {{"e", i18n::describe(pixels.error())}});
      return;
    }
    const std::uint32_t w = pixels->width, h = pixels->height;
    auto copied = workspace_.copy_image(w, h, std::move(pixels->pixels));
    if (!copied) {
      notices_.notify("Couldn't copy the image: {e}", {{"e", i18n::describe(copied.error())}});
      return;
    }
    notices_.notify("The image has been copied ({w} \u00d7 {h} pixels)",
               {{"w", std::to_string(w)}, {"h", std::to_string(h)}});
  }
}

// Writes the picture to a file in the copy folder first, then hands the workspace the bytes, the
// media type and the path of that file. Each step that fails shows its reason and stops the ones
// after it.
void TextEditing::copy_page_image_file(const canvas::DocView& view, std::uint64_t page,
                                       std::size_t image) {
  if (!documents_.may_copy(view.doc)) return;
  const folium_engine::Document* doc = documents_.document(view.doc);
  if (doc == nullptr || image >= folium_engine::page_images(*doc, static_cast<std::size_t>(page)).size())
    return;
  const std::string prefix = image_pick::copied_image_prefix(doc->name);
  auto file = folium_engine::page_image_copy_file(*doc, static_cast<std::size_t>(page), image);
  if (!file) {
    notices_.notify("Couldn't copy the image: {e}", {{"e", i18n::describe(file.error())}});
    return;
  }
  const std::string extension = file->extension;
  const std::string name = image_pick::copied_image_name(prefix, page, image, extension);
  const auto failed = [&](std::string reason) {
    notices_.notify("Couldn't copy the image: {e}", {{"e", std::move(reason)}});
  };
  const auto folder = image_pick::copy_folder();
  if (!folder) {
    failed(i18n::describe(image_pick::CopyFileError::of(image_pick::CopyFileErrorKind::NoFolder)));
    return;
  }
  // The bytes are only lent here. They are moved away in the workspace call below, so swapping the
  // two steps would write an emptied buffer, and the path would not be known yet.
  auto written = image_pick::write_copied_image(*folder, name, file->bytes);
  if (!written) {
    failed(i18n::describe(written.error()));
    return;
  }
  auto copied = workspace_.copy_image_file(std::move(file->bytes), edit_text_ui::media_type(extension),
                                           written->string());
  if (!copied) {
    failed(i18n::describe(copied.error()));
    return;
  }
  std::string shown = extension;
  // Only ASCII letters change, so "jp2" is shown as "JP2".
  for (char& c : shown)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  notices_.notify("The image has been copied as a {ext} file", {{"ext", shown}});
}

}  // namespace folium_ui
