#pragma once
// A comment's properties dialog: the draft of the open dialog, with the operations that
// open it, draw it, apply it and make a comment's look the tool's default
// (comments/props.cpp). Built from the documents, the notice and the dialog services and
// the comment tools' styles; the application owns one.

#include <cstddef>
#include <optional>

#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/comments/props.hpp"

namespace folium_ui {

class CommentProps {
 public:
  CommentProps(services::Services& services, comments::CommentPrefs& prefs)
      : documents_(services.documents),
        notices_(services.notices),
        dialogs_(services.dialogs),
        prefs_(prefs) {}
  CommentProps(const CommentProps&) = delete;
  CommentProps& operator=(const CommentProps&) = delete;

  // Opens the properties dialog of the active document's comment at (page, index); does
  // nothing when the comment can't be read.
  void open(std::size_t page, std::size_t index);
  // The open dialog's body (the draft's tabs and OK); closes a dialog without a draft.
  float body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // Binds the dialog's body to this object.
  void bind_dialogs(dialogs::DialogBindings& bindings);
  // OK in that dialog: the draft's changes as one undo step, provided the comment is still
  // the one the dialog opened on.
  void apply();
  // Makes the comment's look the default of the tool that makes such comments.
  void make_default(std::size_t page, std::size_t index);

  // The open properties dialog's draft (kept after Cancel until the next opening).
  const std::optional<comment_props::PropsDraft>& draft() const { return draft_; }

 private:
  services::Documents& documents_;
  services::Notices& notices_;
  services::Dialogs& dialogs_;
  comments::CommentPrefs& prefs_;
  std::optional<comment_props::PropsDraft> draft_;
};


}  // namespace folium_ui
