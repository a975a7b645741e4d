#pragma once
// A comment's properties dialog as the application keeps it: the draft of the open
// dialog, with the operations that open it, apply it and make a comment's look the tool's
// default (comments/props.cpp). The application owns one.

#include <cstddef>
#include <optional>

#include "folium/ui/comments/props.hpp"

namespace folium_ui {

class FoliumApp;

class CommentProps {
 public:
  explicit CommentProps(FoliumApp& app) : app(app) {}
  CommentProps(const CommentProps&) = delete;
  CommentProps& operator=(const CommentProps&) = delete;

  // Opens the properties dialog of the active document's comment at (page, index); does
  // nothing when the comment can't be read.
  void open(std::size_t page, std::size_t index);
  // OK in that dialog: the draft's changes as one undo step, provided the comment is still
  // the one the dialog opened on.
  void apply();
  // Makes the comment's look the default of the tool that makes such comments.
  void make_default(std::size_t page, std::size_t index);

  // The open properties dialog's draft (kept after Cancel until the next opening).
  std::optional<comment_props::PropsDraft> draft;

 private:
  FoliumApp& app;
};

}  // namespace folium_ui
