// The comment dialogs: a comment's properties, the comment summary and Create stamp.

#include "folium/ui/comments/comment_props.hpp"
#include "folium/ui/comments/comment_summary.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/comments/props.hpp"
#include "folium/ui/comments/stamps_ui.hpp"
#include "folium/ui/comments/summary.hpp"
#include "folium/ui/shared/dialog_registry.hpp"

namespace folium_ui::dialogs {

// Pairs three dialog names with the objects that draw them. The registry gets each name as a
// `bound()` entry, and the owning object's `bind_dialogs` ties the same name to one of its own
// member functions. The two strings must match exactly, so renaming a dialog means changing both
// the `add` and the `bind` call.
void register_comment_dialogs(DialogRegistry& r) {
  r.add("CommentProps", bound());
  r.add("SummarizeComments", bound());
  r.add("CreateStamp", bound());
}

}  // namespace folium_ui::dialogs

namespace folium_ui {

void CommentProps::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind("CommentProps", dialogs::drawn_by(*this, &CommentProps::body));
}

void CommentSummary::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind("SummarizeComments", dialogs::drawn_by(*this, &CommentSummary::body));
}

void CustomStamps::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind("CreateStamp", dialogs::drawn_by(*this, &CustomStamps::create_body));
}

}  // namespace folium_ui
