#pragma once
// Replacing a file whole: the bytes go to a temporary file in the target's folder, which
// is then renamed over the target, so that a reader, a crash or a full disk sees either
// the old file or the new one, never half of one.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "folium/platform/error.hpp"

namespace folium_platform {

// How `write_atomically` leaves the new file.
struct AtomicWrite {
  // The new file's permission bits, exactly (0600 for secrets); by default 0666 less the
  // process's umask, as a newly created file gets. The old file's mode is not kept.
  std::optional<unsigned> mode;
  // Forces the data to disk before the rename and the folder after it, so that the new
  // file survives a crash once the call returns; off for files whose loss costs nothing.
  bool sync = true;
};

// Writes `data` to `target` through ".<name>.<16 hex>.tmp" beside it (random hex; created
// exclusively at 0600, never through a link), gives it its mode, then renames it over
// `target`. A link at `target` is replaced, not followed. On failure the target is as it
// was and no temporary file is left: a System error with the failing call's errno (EEXIST
// when every temporary name tried was taken).
std::expected<void, Error> write_atomically(const std::filesystem::path& target,
                                            std::span<const std::uint8_t> data,
                                            const AtomicWrite& how = {});
std::expected<void, Error> write_atomically(const std::filesystem::path& target,
                                            std::string_view data, const AtomicWrite& how = {});

}  // namespace folium_platform
