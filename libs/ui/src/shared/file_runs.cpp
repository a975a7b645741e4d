// What a frame takes of a run's shared progress.

#include "folium/ui/shared/file_runs.hpp"

#include <utility>

namespace folium_ui::actions_ui {

RunPoll take_poll(SharedRun& run) {
  std::lock_guard lock(run.mutex);
  return RunPoll{run.broken, std::exchange(run.progress.message, std::nullopt), run.progress.done,
                 run.progress.total};
}

}  // namespace folium_ui::actions_ui
