// The comment commands: the comments list, stamps, the summary, hiding, flattening and
// the comments' data files. The commenting tools are the quick bar's (canvas/commands.cpp).

#include "folium/ui/app.hpp"
#include "folium/ui/documents/form_data.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_comment_commands(CommandRegistry& r) {
  r.add("comment.list",
        [](FoliumApp& a, canvas::DocView*) { a.choose_right_panel(RightPanel::Comments); });
  r.add("comment.stamp", [](FoliumApp& a, canvas::DocView*) { modes::select_tool(a, "stamp"); });
  r.add("comment.summarize",
        [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog{Dialog::SummarizeComments}; });
  r.add("comment.hide_all", [](FoliumApp& a, canvas::DocView* v) {
    if (!v) return;
    const folium_engine::Document* doc = a.session.get(v->doc);
    const bool hide = doc == nullptr || !doc->render.hide_comments;
    if (a.session.set_hide_comments(v->doc, hide)) v->invalidate_content();
  });
  r.add("comment.export",
        [](FoliumApp& a, canvas::DocView*) { form_data::export_data_dialog(a, true, false); });
  r.add("comment.import", [](FoliumApp& a, canvas::DocView*) { form_data::import_data_dialog(a); });
  r.add("comment.flatten", [](FoliumApp& a, canvas::DocView*) {
    (void)a.apply_edit(folium_engine::Edit{folium_engine::Edit::Flatten{true, false}});
  });
}

}  // namespace folium_ui
