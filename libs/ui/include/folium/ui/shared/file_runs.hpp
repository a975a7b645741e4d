#pragma once
// A run over files on a worker of its own, as the guided actions and the recognition of
// files both make one: the files it is handed and the progress it shares with the user
// interface behind its mutex, which a frame polls without waiting.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace folium_ui::actions_ui {

// A run's progress: the final report (absent while it goes on), the index of the file
// being worked on (`total` once it ended) and the number of files.
struct RunProgress {
  std::optional<std::string> message;
  std::size_t done = 0;
  std::size_t total = 0;
};

// The progress as the worker and the user interface share it. `broken` marks a worker
// that failed while it held the lock; the next poll then drops the run.
struct SharedRun {
  std::mutex mutex;
  RunProgress progress;
  bool broken = false;
};

// What a frame's poll takes of a shared run without waiting: whether its worker broke, the
// final report (taken, so that one poll sees it) and how far the run has come.
struct RunPoll {
  bool broken = false;
  std::optional<std::string> message;
  std::size_t done = 0;
  std::size_t total = 0;
};
RunPoll take_poll(SharedRun& run);

// One input file of a run: its name (no folder) and its whole bytes.
struct InputFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

}  // namespace folium_ui::actions_ui
