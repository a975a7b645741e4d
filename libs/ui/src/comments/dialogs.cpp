// The comment dialogs: a comment's properties, the comment summary and Create stamp.

#include "folium/ui/comments/props.hpp"
#include "folium/ui/comments/stamps_ui.hpp"
#include "folium/ui/comments/summary.hpp"
#include "folium/ui/dialogs/registry.hpp"

namespace folium_ui::dialogs {

void register_comment_dialogs(DialogRegistry& r) {
  r.add(Dialog::CommentProps, "CommentProps", {comment_props::body});
  r.add(Dialog::SummarizeComments, "SummarizeComments", {comment_summary::body});
  r.add(Dialog::CreateStamp, "CreateStamp", {stamps_ui::create_body});
}

}  // namespace folium_ui::dialogs
