#include "open_address.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <chrono>

extern char** environ;

namespace folium {

std::expected<void, std::string> open_address(const std::string& address,
                                              folium_engine::jobs::Jobs& jobs) {
  if (address.empty()) return std::unexpected(std::string("no address to open"));
  if (address.front() == '-') return std::unexpected("not an address: " + address);
  for (unsigned char c : address) {
    if (c < 0x20 || c == 0x7f)
      return std::unexpected(std::string("the address holds control characters"));
  }
  std::string program = "xdg-open";
  std::string arg = address;
  char* argv[] = {program.data(), arg.data(), nullptr};
  // The handler keeps standard input, output and error only: a browser it starts must
  // not inherit the instance lock or any other descriptor of ours.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::unexpected(std::string("cannot start xdg-open: ") + std::strerror(rc));
  // Reap it in the background: the UI thread never waits for the handler. A handler that
  // stays (some hand the address to a browser and wait for it) is not waited for at
  // exit; the system reaps it with the process.
  (void)jobs.service("folium-open", [pid](const folium_engine::jobs::Token& stop) {
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0 &&
           folium_engine::jobs::sleep_for(stop, std::chrono::milliseconds(50))) {
    }
  });
  return {};
}

}  // namespace folium
