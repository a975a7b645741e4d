#pragma once
// Libraries of the system that the program loads the first time it needs them instead of
// linking them: a linked library and everything it needs are mapped and relocated at every
// start, whether the program ever calls it or not.

#include <dlfcn.h>

#include <optional>

namespace folium_platform::loaded_library {

// The library of the system with this soname, loaded with all its symbols bound at once and
// kept apart from the program's own symbols, never unloaded; null when it cannot be loaded.
inline void* open(const char* soname) { return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// The function `name` of the loaded `library` into `slot`; false when the library lacks it.
template <class F>
bool take(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(::dlsym(library, name));
  return slot != nullptr;
}

// The table of functions `fill` takes from the library with this soname: `fill(table, take)`
// calls `take(name, slot)` for each function; nothing when the library cannot be loaded or
// lacks one of them.
template <class Table, class Fill>
std::optional<Table> table(const char* soname, Fill&& fill) {
  void* library = open(soname);
  if (library == nullptr) return std::nullopt;
  Table out{};
  bool all = true;
  fill(out, [&](const char* name, auto& slot) { all = all && take(library, name, slot); });
  if (!all) return std::nullopt;
  return out;
}

// What `load` gives (an optional table of functions, or a pointer to one), asked for once
// for the process (thread-safe): the table, or null when `load` gave none, then on every
// later call too.
template <auto load>
const auto* once() {
  static const auto loaded = load();
  return loaded ? &*loaded : nullptr;
}

}  // namespace folium_platform::loaded_library
