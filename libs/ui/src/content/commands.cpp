// The commands that change a document's content, each id beside its action: adding,
// updating and removing its headers and footers (Bates numbers among them), watermarks and
// backgrounds, adding text boxes and pictures, and the tool that edits the text and
// pictures on the pages. Editing links is not built yet.

#include <array>

#include "folium/engine/edit.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/content/family.hpp"
#include "folium/ui/dialogs/marks.hpp"

namespace folium_ui {

std::span<const ContentTools::Entry> ContentTools::entries() {
  static constexpr std::array<Entry, 6> kTable{{
      {"edit.header_footer.remove", &ContentTools::remove_header_footer},
      {"edit.watermark.remove", &ContentTools::remove_watermark},
      {"edit.background.remove", &ContentTools::remove_background},
      {"edit.edit_text", &ContentTools::edit_text_tool},
      {"edit.text", &ContentTools::add_text_tool},
      {"edit.image", &ContentTools::add_image_command},
  }};
  return kTable;
}

bool ContentTools::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, view);
}

void ContentTools::remove_header_footer(canvas::DocView*) {
  (void)documents_.apply(folium_engine::Edit::RemoveMarks{folium_edit::MarkKind::HeaderFooter});
}

void ContentTools::remove_watermark(canvas::DocView*) {
  (void)documents_.apply(folium_engine::Edit::RemoveMarks{folium_edit::MarkKind::Watermark});
}

void ContentTools::remove_background(canvas::DocView*) {
  (void)documents_.apply(folium_engine::Edit::RemoveMarks{folium_edit::MarkKind::Background});
}

// Only chooses the page tool: the text blocks and pictures are changed on the page.
void ContentTools::edit_text_tool(canvas::DocView*) {
  workspace_.choose_page_tool(PageTool::EditText);
  workspace_.select_tool("edit");
  notices_.notify("Click text or an image to edit it");
}

// Adding text only chooses the page tool: each click on a page starts a box.
void ContentTools::add_text_tool(canvas::DocView*) {
  workspace_.choose_page_tool(PageTool::AddText);
  workspace_.select_tool("edit");
}

void ContentTools::add_image_command(canvas::DocView*) { add_image_dialog(); }

void ContentTools::register_commands(CommandRegistry& r, dialogs::DraftStore& drafts) {
  add_family_commands(r, *this, entries());
  // The marks' dialogs keep their drafts with the dialog host.
  const struct {
    std::string_view id;
    marks_ui::MarksKind kind;
    bool update;
  } marks[] = {{"edit.header_footer", marks_ui::MarksKind::HeaderFooter, false},
               {"edit.header_footer.update", marks_ui::MarksKind::HeaderFooter, true},
               {"edit.bates", marks_ui::MarksKind::HeaderFooter, false},
               {"edit.watermark", marks_ui::MarksKind::Watermark, false},
               {"edit.watermark.update", marks_ui::MarksKind::Watermark, true},
               {"edit.background", marks_ui::MarksKind::Background, false},
               {"edit.background.update", marks_ui::MarksKind::Background, true}};
  for (const auto& m : marks)
    r.add(m.id, [this, &drafts, kind = m.kind, update = m.update](canvas::DocView*) {
      marks_ui::open(dialogs_, drafts, kind, update);
    });
  for (std::string_view id : {"edit.link", "edit.links_from_urls", "edit.remove_links"})
    r.not_built(id);
}

}  // namespace folium_ui
