#include "folium/platform/curl.hpp"

#include <dlfcn.h>

#include <optional>

namespace folium_platform::curl {
namespace {

template <class F>
bool take(void* handle, const char* name, F& slot) {
  slot = reinterpret_cast<F>(::dlsym(handle, name));
  return slot != nullptr;
}

std::optional<Library> load() {
  // The soname of libcurl's current interface; never unloaded once loaded.
  void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::nullopt;
  Library lib{};
  const bool all = take(handle, "curl_easy_init", lib.easy_init) &&
                   take(handle, "curl_easy_cleanup", lib.easy_cleanup) &&
                   take(handle, "curl_easy_setopt", lib.easy_setopt) &&
                   take(handle, "curl_easy_perform", lib.easy_perform) &&
                   take(handle, "curl_easy_getinfo", lib.easy_getinfo) &&
                   take(handle, "curl_easy_strerror", lib.easy_strerror) &&
                   take(handle, "curl_slist_append", lib.slist_append) &&
                   take(handle, "curl_slist_free_all", lib.slist_free_all) &&
                   take(handle, "curl_url", lib.url) &&
                   take(handle, "curl_url_cleanup", lib.url_cleanup) &&
                   take(handle, "curl_url_set", lib.url_set) &&
                   take(handle, "curl_url_get", lib.url_get) && take(handle, "curl_free", lib.free);
  if (!all) return std::nullopt;
  return lib;
}

}  // namespace

const Library* library() {
  static const std::optional<Library> loaded = load();
  return loaded ? &*loaded : nullptr;
}

}  // namespace folium_platform::curl
