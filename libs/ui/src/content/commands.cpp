// The commands that change a document's content, each id beside its action: adding,
// updating and removing its headers and footers (Bates numbers among them), watermarks and
// backgrounds, adding text boxes and pictures, and the tool that edits the text and
// pictures on the pages; and the links: the Link tool, links made from the web addresses
// in the text, and removing every link.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/queries.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/content/family.hpp"
#include "folium/ui/content/marks.hpp"

namespace folium_ui {

namespace {

// The marks' commands each open the dialog of their kind of mark, for a new mark or to
// update the one the document has.
struct MarkCommand : commands::Declaration {
  marks_ui::MarksKind kind;
  bool update;
  bool bates = false;  // readies the footer for Bates numbers
};
constexpr MarkCommand kMarkCommands[] = {
    {{"edit.header_footer", when::Modify, "Add header & footer…", "heading"},
     marks_ui::MarksKind::HeaderFooter,
     false},
    {{"edit.header_footer.update", when::HeaderFooter, "Update header & footer…", "heading"},
     marks_ui::MarksKind::HeaderFooter,
     true},
    {{"edit.bates", when::Modify, "Add Bates numbering…", "hash"},
     marks_ui::MarksKind::HeaderFooter,
     false,
     true},
    {{"edit.watermark", when::Modify, "Add watermark…", "stamp"},
     marks_ui::MarksKind::Watermark,
     false},
    {{"edit.watermark.update", when::Watermark, "Update watermark…", "stamp"},
     marks_ui::MarksKind::Watermark,
     true},
    {{"edit.background", when::Modify, "Add background…", "palette"},
     marks_ui::MarksKind::Background,
     false},
    {{"edit.background.update", when::Background, "Update background…", "palette"},
     marks_ui::MarksKind::Background,
     true},
};

}  // namespace

std::span<const ContentTools::Entry> ContentTools::link_entries() {
  static constexpr std::array<Entry, 3> kTable{{
      {{"edit.link", when::Modify, "Add or edit links", "link-2"}, &ContentTools::link_tool},
      {{"edit.links_from_urls", when::Modify, "Create links from URLs", "link-2"},
       &ContentTools::links_from_urls},
      {{"edit.remove_links", when::Modify, "Remove all links", "trash-2"},
       &ContentTools::remove_all_links},
  }};
  return kTable;
}

std::span<const ContentTools::Entry> ContentTools::entries() {
  static constexpr std::array<Entry, 6> kTable{{
      {{"edit.header_footer.remove", when::HeaderFooter, "Remove header & footer", "heading"},
       &ContentTools::remove_header_footer},
      {{"edit.watermark.remove", when::Watermark, "Remove watermark", "stamp"},
       &ContentTools::remove_watermark},
      {{"edit.background.remove", when::Background, "Remove background", "palette"},
       &ContentTools::remove_background},
      {{"edit.edit_text", when::Modify, "Edit text & images", "text-cursor-input"},
       &ContentTools::edit_text_tool},
      {{"edit.text", when::Modify, "Add text", "type"}, &ContentTools::add_text_tool},
      {{"edit.image", when::Modify, "Add image…", "image-plus"}, &ContentTools::add_image_command},
  }};
  return kTable;
}

bool ContentTools::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, view) ||
         run_family_command(*this, link_entries(), id, view);
}

void ContentTools::remove_header_footer(canvas::DocView*) {
  if (documents_.apply(folium_engine::Edit::RemoveMarks{folium_edit::MarkKind::HeaderFooter}))
    forget_marks(marks_ui::MarksKind::HeaderFooter);
}

void ContentTools::remove_watermark(canvas::DocView*) {
  if (documents_.apply(folium_engine::Edit::RemoveMarks{folium_edit::MarkKind::Watermark}))
    forget_marks(marks_ui::MarksKind::Watermark);
}

void ContentTools::remove_background(canvas::DocView*) {
  if (documents_.apply(folium_engine::Edit::RemoveMarks{folium_edit::MarkKind::Background}))
    forget_marks(marks_ui::MarksKind::Background);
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

// The Link tool draws, picks and opens links on the page.
void ContentTools::link_tool(canvas::DocView*) {
  workspace_.choose_page_tool(PageTool::Link);
  notices_.notify("Drag a rectangle to create a link; double-click a link to edit it");
}

void ContentTools::links_from_urls(canvas::DocView*) {
  const auto id = documents_.active();
  if (!id) return;
  const folium_engine::Session& session = documents_.session();
  std::vector<folium_engine::FoundUrl> found;
  if (auto snapshot = session.snapshot(*id)) found = folium_engine::find_urls(*snapshot);
  if (found.empty()) {
    notices_.notify("No unlinked web addresses were found in the text");
    return;
  }
  // One undo step for all of them, each looking like a new link drawn with the tool.
  folium_engine::Edit::CreateLinks edit;
  for (auto& url : found)
    edit.links.push_back({url.page, {url.rects.begin(), url.rects.end()}, std::move(url.address)});
  const std::size_t n = edit.links.size();
  if (!documents_.apply(folium_engine::Edit{std::move(edit)})) return;
  if (n == 1)
    notices_.notify("Created 1 link");
  else
    notices_.notify("Created {n} links", {{"n", std::to_string(n)}});
}

void ContentTools::remove_all_links(canvas::DocView*) {
  const auto id = documents_.active();
  if (!id) return;
  const folium_engine::Document* doc = documents_.document(*id);
  const std::size_t n = doc != nullptr ? doc->links.size() : 0;
  if (n == 0) {
    notices_.notify("No links to remove");
    return;
  }
  if (!documents_.apply(folium_engine::Edit{folium_engine::Edit::RemoveAllLinks{}})) return;
  if (n == 1)
    notices_.notify("Removed 1 link");
  else
    notices_.notify("Removed {n} links", {{"n", std::to_string(n)}});
}

void ContentTools::forget_marks(marks_ui::MarksKind kind) {
  if (drafts_ == nullptr) return;
  if (auto* draft = drafts_->get<marks_ui::MarksDraft>("Marks")) marks_ui::forget_kind(*draft, kind);
}

void ContentTools::register_commands(CommandRegistry& r, dialogs::DraftStore& drafts) {
  drafts_ = &drafts;
  add_family_commands(r, *this, entries());
  // The marks' dialogs keep their drafts with the dialog host.
  for (const MarkCommand& m : kMarkCommands) {
    r.add(m.id, [this, &drafts, kind = m.kind, update = m.update, bates = m.bates](canvas::DocView*) {
      if (bates)
        marks_ui::open_bates(dialogs_, drafts);
      else
        marks_ui::open(dialogs_, drafts, kind, update);
    });
  }
  add_family_commands(r, *this, link_entries());
}

void ContentTools::declare_commands(commands::Declarations& out) {
  commands::declare(out, entries());
  commands::declare(out, kMarkCommands);
  commands::declare(out, link_entries());
}

}  // namespace folium_ui
