#pragma once
// Replacing a file whole: the bytes go to a temporary file in the target's folder, which
// is then renamed over the target, so that a reader, a crash or a full disk sees either
// the old file or the new one, never half of one.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "folium/platform/error.hpp"

namespace folium_platform {

// How `write_atomically` leaves the new file.
struct AtomicWrite {
  // The new file's permission bits, exactly (0600 for secrets); by default 0666 less the
  // process's umask, as a newly created file gets, or the old file's with `keep_owner`.
  std::optional<unsigned> mode;
  // Forces the data to disk before the rename and the folder after it, so that the new
  // file survives a crash once the call returns; off for files whose loss costs nothing.
  bool sync = true;
  // The new file takes the old one's owner and group (where the system lets us) and, unless
  // `mode` is set, its mode: a document saved again stays as its user had it. Other hard
  // links of the old file keep the old contents.
  bool keep_owner = false;
  // A symbolic link at `target` is followed to its final file, which is replaced where it
  // lies, so the link stays (ELOOP past 40 links); by default the link itself is replaced.
  bool follow_links = false;
  // Off: nothing is ever replaced; the file lands only while nothing is at the target, down
  // to the final rename (EEXIST otherwise, and what is there is left alone).
  bool replace = true;
  // The temporary file's name for the target's file name and attempt 0, 1, ... 15; by
  // default ".<name>.<16 random hex>.tmp".
  std::function<std::string(std::string_view file_name, int attempt)> temp_name;
  // For tests: asked before the steps "write", "sync" and "rename"; an error number fails
  // the step with it, 0 lets it go on.
  std::function<int(std::string_view step)> fault;
};

// Writes `data` to `target` through a temporary file beside it (created exclusively at
// 0600, never through a link), gives it its mode, then renames it over `target`. A link at
// `target` is replaced, not followed, unless `follow_links`. On failure the target is as it
// was and no temporary file is left: a System error with the failing call's errno, or
// NamesTaken (code EEXIST) when every temporary name tried was taken.
std::expected<void, Error> write_atomically(const std::filesystem::path& target,
                                            std::span<const std::uint8_t> data,
                                            const AtomicWrite& how = {});
std::expected<void, Error> write_atomically(const std::filesystem::path& target,
                                            std::string_view data, const AtomicWrite& how = {});
// The same steps, with the contents written by `write` to the temporary file's descriptor
// (from its start; 0, or the error number that fails the write), so that bytes the caller
// holds elsewhere than in memory can be copied in by the system. Its "write" step is asked
// once, before `write` runs.
std::expected<void, Error> write_atomically(const std::filesystem::path& target,
                                            const std::function<int(int fd)>& write,
                                            const AtomicWrite& how = {});

// The file a chain of symbolic links at the last component of `path` ends at (`path`
// itself when it is no link or does not exist); ELOOP past 40 links.
std::expected<std::filesystem::path, Error> final_file(const std::filesystem::path& path);

}  // namespace folium_platform
