// The commands that change a document's content: removing its headers and footers,
// watermarks and backgrounds. Editing text, images and links, Bates numbering and adding
// the marks are not built yet.

#include "folium/ui/app.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_content_commands(CommandRegistry& r) {
  r.add("edit.header_footer.remove", [](FoliumApp& a, canvas::DocView*) {
    (void)a.apply_edit(folium_engine::Edit::RemoveMarks{folium_edit::MarkKind::HeaderFooter});
  });
  r.add("edit.watermark.remove", [](FoliumApp& a, canvas::DocView*) {
    (void)a.apply_edit(folium_engine::Edit::RemoveMarks{folium_edit::MarkKind::Watermark});
  });
  r.add("edit.background.remove", [](FoliumApp& a, canvas::DocView*) {
    (void)a.apply_edit(folium_engine::Edit::RemoveMarks{folium_edit::MarkKind::Background});
  });
  for (std::string_view id :
       {"edit.text", "edit.edit_text", "edit.link", "edit.links_from_urls", "edit.remove_links",
        "edit.bates", "edit.image", "edit.header_footer", "edit.header_footer.update",
        "edit.watermark", "edit.watermark.update", "edit.background", "edit.background.update"})
    r.not_built(id);
}

}  // namespace folium_ui
