#pragma once
// The system's libcurl, loaded the first time an address is parsed or a request is made:
// linked into the program, it and the dozen libraries it needs were mapped and relocated
// at every start, before the first line of the program ran, whether a network request
// ever came or not.

#include <curl/curl.h>

namespace folium_platform::curl {

// The functions the program calls, taken from the loaded library.
struct Library {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_free) free;
};

// The library, loaded once for the process (thread-safe); null when the system's libcurl
// cannot be loaded or lacks one of the functions, and then on every later call too.
const Library* library();

}  // namespace folium_platform::curl
