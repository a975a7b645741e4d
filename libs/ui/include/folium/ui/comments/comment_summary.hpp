#pragma once
// The comment summary: the sort key the Summarize Options dialog chose and the run that
// opens the summary as a new tab (comments/summary.cpp). Built from the documents and the
// notice services; the application owns one.

#include <cstdint>

#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui {

class CommentSummary : services::Uses<services::Documents, services::Notices> {
 public:
  explicit CommentSummary(services::Services& services)
      : Uses(services) {}
  CommentSummary(const CommentSummary&) = delete;
  CommentSummary& operator=(const CommentSummary&) = delete;

  // The Summarize Options dialog's body: the sort key and Create.
  float body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // Binds the dialog's body to this object.
  void bind_dialogs(dialogs::DialogBindings& bindings);
  // The Summarize Options dialog's confirmation: the active document's comments as a new,
  // unsaved tab; a failure becomes the notification.
  void summarize_comments();
  // The summary's sort key (0 page, 1 author, 2 date, 3 type), kept for the run only.
  std::uint8_t summary_order() const { return order_; }

 private:
  std::uint8_t order_ = 0;
};


}  // namespace folium_ui
