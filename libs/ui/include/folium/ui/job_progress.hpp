#pragma once
// A running job's progress notice, told once a frame by the family that runs the job.

#include <optional>
#include <string>
#include <utility>

namespace folium_ui {

// Shows `progress` on `notices` (the window's notice service) while there is one; once there
// is none, takes away the text last shown (kept in `last`), leaving another job's progress
// as it is.
template <class Notices, class Progress>
void follow_progress(Notices& notices, std::optional<Progress> progress,
                     std::optional<std::string>& last) {
  if (progress) {
    last = progress->text;
    notices.show_progress(std::move(*progress));
  } else if (last) {
    notices.end_progress(*last);
    last.reset();
  }
}

}  // namespace folium_ui
