#pragma once
// A C locale whose decimal mark is a comma, for tests that show a number writer keeps the
// point whatever locale the program runs under. Header-only and free of GoogleTest.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "folium/testing/spawn_args.hpp"

extern char** environ;

namespace folium_testing {

// Switches LC_NUMERIC to a comma locale while it lives, and back after: an installed one,
// or else Brazilian Portuguese compiled once per process from the system's locale sources
// into a private folder. `active()` is false when neither can be had, so the caller can skip.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale() {
    if (const char* now = std::setlocale(LC_NUMERIC, nullptr)) previous_ = now;
    if (switch_to_comma()) return;
    if (const auto* folder = compiled_folder(); folder && !folder->empty()) {
      ::setenv("LOCPATH", folder->c_str(), 1);
      set_locpath_ = true;
      if (switch_to_comma()) return;
    }
    restore();
  }
  ~CommaDecimalLocale() { restore(); }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool active() const { return active_; }

 private:
  bool switch_to_comma() {
    for (const char* name :
         {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
      if (std::setlocale(LC_NUMERIC, name)) {
        const std::lconv* conv = std::localeconv();
        if (conv && conv->decimal_point && std::string(conv->decimal_point) == ",") {
          active_ = true;
          return true;
        }
      }
    }
    return false;
  }

  // The folder holding "pt_BR.UTF-8" compiled by localedef, removed when the process ends;
  // empty when localedef or the locale sources are missing.
  static const std::string* compiled_folder() {
    struct Folder {
      std::string path;
      Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "folium-locale-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        const std::string out = pattern + "/pt_BR.UTF-8";
        std::vector<std::string> args = {"localedef", "-c", "-i", "pt_BR", "-f", "UTF-8", out};
        auto argv = null_terminated(args);
        pid_t pid = 0;
        int status = 0;
        // localedef warns (and exits non-zero) on harmless gaps in the sources, so what
        // counts is whether the compiled locale is there.
        if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, argv.data(), environ) == 0)
          ::waitpid(pid, &status, 0);
        std::error_code ec;
        if (std::filesystem::is_directory(out, ec))
          path = pattern;
        else
          std::filesystem::remove_all(pattern, ec);
      }
      ~Folder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
      }
    };
    static const Folder folder;
    return &folder.path;
  }

  void restore() {
    std::setlocale(LC_NUMERIC, previous_ ? previous_->c_str() : "C");
    if (set_locpath_) ::unsetenv("LOCPATH");
  }

  std::optional<std::string> previous_;
  bool active_ = false;
  bool set_locpath_ = false;
};

}  // namespace folium_testing
