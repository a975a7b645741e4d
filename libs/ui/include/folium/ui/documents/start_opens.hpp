#pragma once
// The files named on the command line, read and opened from the very start of the process,
// before the window, its renderer and the application exist: the first page waits only for
// its own document. The application's opener takes each one in as it takes an open it ran
// on a job itself (`Opener::open_path_later`), in the order asked.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/engine/jobs.hpp"

namespace folium_ui {

class Opener;

class StartOpens {
 public:
  // Begins reading and opening each of `paths` on threads of its own, with the session's
  // settings read from `settings_text` (the stored settings; none: the defaults). A path
  // named twice is begun once; fiscal XML files are left to the opener. Tests hand in a
  // `starter` that holds the jobs. With `hold_later_reads` what the opens leave for later
  // waits for their first page on the screen, as the opener's own do
  // (`Opener::hold_later_reads`).
  StartOpens(const std::vector<std::string>& paths, std::optional<std::string> settings_text,
             folium_engine::jobs::Jobs::Starter starter = {}, bool hold_later_reads = false);
  ~StartOpens();
  StartOpens(const StartOpens&) = delete;
  StartOpens& operator=(const StartOpens&) = delete;

  // The paths begun and not yet taken, in the order asked.
  std::vector<std::string> waiting() const;

 private:
  friend class Opener;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace folium_ui
