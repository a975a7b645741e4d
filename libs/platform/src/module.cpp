/*
 * Finds a loadable module on disk and returns its entry. candidates lists the paths, the one
 * relative to the executable first, and load tries them in that order until one yields an entry.
 */
#include "folium/platform/module.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "folium/platform/loaded_library.hpp"

namespace folium_platform::modules {
namespace {

// The directory the running executable is in, empty when the kernel does not say.
std::string executable_dir() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink adds no terminator and cuts silently, so a result that fills the buffer may be
  // incomplete and counts as unknown.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) return {};
  const std::string_view full(path, static_cast<std::size_t>(n));
  const auto slash = full.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(full.substr(0, slash));
}

}  // namespace

std::vector<std::string> candidates(std::string_view file_name, std::string_view built_path) {
  std::vector<std::string> out;
  if (std::string dir = executable_dir(); !dir.empty() && !file_name.empty()) {
    out.push_back(dir + "/" FOLIUM_MODULES_FROM_BIN "/" + std::string(file_name));
  }
  if (!built_path.empty()) out.emplace_back(built_path);
  return out;
}

const void* load(std::string_view file_name, std::string_view built_path, const char* symbol,
                 const void* (*enter)(void* address)) {
  for (const std::string& path : candidates(file_name, built_path)) {
    void* handle = loaded_library::open(path.c_str());
    if (handle == nullptr) continue;
    void* address = ::dlsym(handle, symbol);
    // enter can refuse a module by returning null; it is then closed and the next path is tried.
    // On success the handle stays open, because the entry may point into the module.
    if (const void* entry = address != nullptr ? enter(address) : nullptr) return entry;
    ::dlclose(handle);
  }
  return nullptr;
}

}  // namespace folium_platform::modules
