#pragma once
// A private CUPS spooler for the print tests: its own server root, spool, logs and domain
// socket in a temporary folder, and one PDF queue ("quire-test", the default) whose file
// device writes each job into that folder. CUPS_SERVER names its socket while it runs.
// Where cupsd cannot start (not installed, refused), `running()` is false and `why_not()`
// says why, so that a test can fall back to a stand-in and say so.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "folium/testing/tools.hpp"

namespace folium_testing {

class PrivateCupsd {
 public:
  PrivateCupsd();
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  bool running() const { return pid_ > 0; }
  const std::string& why_not() const { return why_not_; }
  // The queue's name, its domain socket and the file its device writes.
  static constexpr const char* QUEUE = "quire-test";
  std::string socket() const { return (dir_ / "cups.sock").string(); }
  std::filesystem::path output() const { return dir_ / "out" / "job.pdf"; }
  // lpstat against this spooler, with `args` after the server.
  ToolResult lpstat(const std::vector<std::string>& args) const;
  // Waits (for at most 30 s, checking the spooler's state) until `count` jobs of the queue
  // are completed; false when they are not.
  bool wait_completed(std::size_t count) const;
  // The error log, for a failure's message.
  std::string log() const;

 private:
  void stop();
  TempDir temp_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::string why_not_;
  std::optional<std::string> saved_server_;
};

}  // namespace folium_testing
