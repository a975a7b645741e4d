#pragma once
// The comment summary as the application makes it: the sort key the Summarize Options
// dialog chose and the run that opens the summary as a new tab (comments/summary.cpp). The
// application owns one.

#include <cstdint>

namespace folium_ui {

class FoliumApp;

class CommentSummary {
 public:
  explicit CommentSummary(FoliumApp& app) : app(app) {}
  CommentSummary(const CommentSummary&) = delete;
  CommentSummary& operator=(const CommentSummary&) = delete;

  // The Summarize Options dialog's confirmation: the active document's comments as a new,
  // unsaved tab; a failure becomes the notification.
  void summarize_comments();
  // The summary's sort key (0 page, 1 author, 2 date, 3 type), kept for the run only.
  std::uint8_t summary_order = 0;

 private:
  FoliumApp& app;
};

}  // namespace folium_ui
