#pragma once
// The program's start: logger, fatal-error handler, command line, portable mode, folder
// migration, single-instance election, log file, then the window shell.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "window_shell.hpp"

namespace folium {

// Runs the start-up with the arguments after the program name; the process exit code.
int main(const std::vector<std::string>& args, WindowShell& shell);

// The window shell's storage folder for an application name: "<roaming>/<name>/data".
std::optional<std::filesystem::path> storage_folder(const std::string& app_name);

// Moves `from` to `to` when `from` is a real folder and `to` does not exist; logs the
// move or its failure and never fails the start.
void migrate_folder(const std::filesystem::path& from, const std::filesystem::path& to);

// Replaces the runtime's report of an uncaught exception with `report_internal_error`.
void install_fatal_error_handler();

// Reports a fatal internal error (logged when the logger keeps errors of "folium",
// else written to standard error).
void report_internal_error(const std::string& description);

}  // namespace folium
