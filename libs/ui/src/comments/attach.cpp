// Files attached as comments with the Attach tool: the file is chosen and read on the file
// dialog's worker, and its bytes, shared from then on, go into one "Add file attachment" edit.

#include <filesystem>

#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/comments/attach.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/annot/annot.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

namespace {

// The largest file attached: the bytes stay in memory with the document (shown as 256 MB).
constexpr std::uint64_t kMaxAttachBytes = std::uint64_t{256} << 20;

}  // namespace

void comments::attach_file_comment(FoliumApp& app, std::size_t page, std::pair<double, double> at) {
  FileDialogRequest request;
  request.title = i18n::t("Attach a file");
  std::optional<folium_engine::DocId> target;
  if (const auto tab = app.active_document()) target = app.tabs[*tab]->view.doc;
  (void)app.file_dialogs->ask_and_read(
      request, target, kMaxAttachBytes,
      [page, at](FoliumApp& app, std::string path,
                 std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes) {
        const std::string name =
            files::valid_utf8(std::filesystem::path(path).filename().string());
        if (!bytes) {
          if (bytes.error().too_large)
            app.notify_fmt("{name} is too large to attach (at most 256 MB)", {{"name", name}});
          else
            app.notify_fmt("Couldn't read {name}: {e}",
                           {{"name", files::valid_utf8(path)}, {"e", bytes.error().text}});
          return;
        }
        (void)comments::add_attachment_comment(app, page, at, name,
                                               folium_cos::bytes::make_buffer(std::move(*bytes)));
      });
}

bool comments::add_attachment_comment(FoliumApp& app, std::size_t page,
                                      std::pair<double, double> at, std::string name,
                                      folium_cos::bytes::Buffer bytes) {
  folium_annot::Shape::FileAttachment shape;
  shape.at = {at.first, at.second};
  shape.name = std::move(name);
  shape.data = std::move(bytes);
  folium_engine::Edit edit = comments::new_comment(
      page, app.comment_prefs, canvas::CommentTool::Attach, std::move(shape), {});
  if (const auto tab = app.active_document()) app.tabs[*tab]->view.comments.just_created = true;
  return app.apply_edit(std::move(edit));
}

}  // namespace folium_ui
