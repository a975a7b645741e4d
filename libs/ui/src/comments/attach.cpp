// Files attached as comments with the Attach tool: the file is chosen and read on the file
// dialog's worker, and its bytes, shared from then on, go into one "Add file attachment" edit.

#include <filesystem>

#include "folium/ui/comments/attach.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/annot/annot.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui {

namespace {

// The largest file attached: the bytes stay in memory with the document (shown as 256 MB).
constexpr std::uint64_t kMaxAttachBytes = std::uint64_t{256} << 20;

// Applies the edit adding the attachment comment through the documents service.
bool add_attachment(services::Documents& documents, const comments::CommentPrefs& prefs,
                    services::PerTab<comments::CommentView>& tools, std::size_t page, std::pair<double, double> at, std::string name,
                    folium_cos::bytes::Buffer bytes) {
  folium_annot::Shape::FileAttachment shape;
  shape.at = {at.first, at.second};
  shape.name = std::move(name);
  shape.data = std::move(bytes);
  folium_engine::Edit edit =
      comments::new_comment(page, prefs, canvas::CommentTool::Attach, std::move(shape), {});
  if (const auto active = documents.active())
    if (documents.view(*active) != nullptr) tools[*active].just_created = true;
  return documents.apply(std::move(edit));
}

}  // namespace

void comments::attach_file_comment(services::Services& services, const CommentPrefs& prefs,
                                   services::PerTab<CommentView>& tools, std::size_t page,
                                   std::pair<double, double> at) {
  pickers::DialogRequest request;
  request.title = i18n::t("Attach a file");
  const std::optional<folium_engine::DocId> target = services.documents.active();
  (void)services.dialogs.ask_and_read(
      request, target, kMaxAttachBytes,
      [&services, &prefs, &tools, page, at](
          std::string path, std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes) {
        const std::string name =
            files::valid_utf8(std::filesystem::path(path).filename().string());
        if (!bytes) {
          if (bytes.error().too_large())
            services.notices.notify("{name} is too large to attach (at most 256 MB)",
                                    {{"name", name}});
          else
            services.notices.notify("Couldn't read {name}: {e}",
                                    {{"name", files::valid_utf8(path)}, {"e", i18n::describe(bytes.error())}});
          return;
        }
        (void)add_attachment(services.documents, prefs, tools, page, at, name,
                             folium_cos::bytes::make_buffer(std::move(*bytes)));
      });
}

}  // namespace folium_ui
