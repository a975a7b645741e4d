/*
 * Binds libcurl at run time instead of at link time: it opens the shared library, looks up each
 * function by name and hands out a table of pointers to them. The table exists only when every
 * lookup succeeds.
 */
#include "folium/platform/curl.hpp"

#include <optional>

#include "folium/platform/loaded_library.hpp"

namespace folium_platform::curl {
namespace {

using loaded_library::take;

std::optional<Library> load() {
  // The soname of libcurl's current interface.
  void* handle = loaded_library::open("libcurl.so.4");
  if (handle == nullptr) return std::nullopt;
  Library lib{};
  // The chain stops at the first symbol that can't be found and leaves the later ones unset; that
  // half-filled table is dropped below, so callers needn't test single pointers.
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

const Library* library() { return loaded_library::once<load>(); }

}  // namespace folium_platform::curl
