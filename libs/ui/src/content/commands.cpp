// The commands that change a document's content: adding, updating and removing its headers
// and footers (Bates numbers among them), watermarks and backgrounds, adding text boxes and
// pictures, and the tool that edits the text and pictures on the pages. Editing links is not
// built yet.

#include "folium/engine/edit.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/content/content_ui.hpp"
#include "folium/ui/dialogs/marks.hpp"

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
  const struct {
    std::string_view id;
    Dialog::MarksPage kind;
    bool update;
  } marks[] = {{"edit.header_footer", Dialog::HeaderFooter, false},
               {"edit.header_footer.update", Dialog::HeaderFooter, true},
               {"edit.bates", Dialog::HeaderFooter, false},
               {"edit.watermark", Dialog::Watermark, false},
               {"edit.watermark.update", Dialog::Watermark, true},
               {"edit.background", Dialog::Background, false},
               {"edit.background.update", Dialog::Background, true}};
  for (const auto& m : marks)
    r.add(m.id, [kind = m.kind, update = m.update](FoliumApp& a, canvas::DocView*) {
      marks_ui::open(a, kind, update);
    });
  // Only chooses the page tool: the text blocks and pictures are changed on the page.
  r.add("edit.edit_text", [](FoliumApp& a, canvas::DocView*) {
    canvas::choose_select(a);
    a.active_page_tool = PageTool::EditText;
    modes::select_tool(a, "edit");
    a.notify("Click text or an image to edit it");
  });
  // Adding text only chooses the page tool: each click on a page starts a box.
  r.add("edit.text", [](FoliumApp& a, canvas::DocView*) {
    canvas::choose_select(a);
    a.active_page_tool = PageTool::AddText;
    modes::select_tool(a, "edit");
  });
  r.add("edit.image", [](FoliumApp& a, canvas::DocView*) { content_ui::add_image_dialog(a); });
  for (std::string_view id : {"edit.link", "edit.links_from_urls", "edit.remove_links"})
    r.not_built(id);
}

}  // namespace folium_ui
