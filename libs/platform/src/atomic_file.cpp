#include "folium/platform/atomic_file.hpp"

#include "folium/platform/log.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace folium_platform {

namespace {

constexpr int kAttempts = 16;
// Longer chains of symbolic links than this are refused (the system's own limit).
constexpr int kLinkHops = 40;

Error system_error(int code) { return Error{ErrorKind::System, code}; }

// 64 bits from the system's source, so that another user cannot guess the temporary name
// and put a file or link there first; the exclusive create refuses one all the same.
std::uint64_t random_bits() {
  std::uint64_t value = 0;
  auto* p = reinterpret_cast<unsigned char*>(&value);
  std::size_t got = 0;
  while (got < sizeof value) {
    const ssize_t n = ::getrandom(p + got, sizeof value - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Without the system's source the names still differ between calls.
      static std::atomic<std::uint64_t> counter{0};
      return value ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter;
    }
    got += static_cast<std::size_t>(n);
  }
  return value;
}

// The process's umask, read without changing it (changing it is not thread-safe).
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Moves the finished temporary file to `target` only while nothing is there; gives the
// error number (EEXIST when something is). Where the file system refuses the exclusive
// rename, a hard link does the same (it fails on an existing name) and the temporary
// name goes.
int place_new(const std::filesystem::path& temp, const std::filesystem::path& target) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(temp.c_str(), target.c_str()) != 0) return errno;
  ::unlink(temp.c_str());
  return 0;
}

std::string default_temp_name(std::string_view file_name) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random_bits()));
  return "." + std::string(file_name) + "." + hex + ".tmp";
}

}  // namespace

std::expected<std::filesystem::path, Error> final_file(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  for (int hop = 0; hop < kLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
    if (n < 0) return std::unexpected(system_error(errno));
    link.resize(static_cast<std::size_t>(n));
    const std::filesystem::path next(link);
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return std::unexpected(system_error(ELOOP));
}

namespace {

// The steps every atomic write takes around `fill`, which writes the new contents to the
// temporary file's descriptor and gives 0 or an error number.
std::expected<void, Error> write_through(const std::filesystem::path& asked,
                                         const std::function<int(int fd)>& fill,
                                         const AtomicWrite& how) {
  std::filesystem::path target = asked;
  if (how.follow_links) {
    auto resolved = final_file(asked);
    if (!resolved) return std::unexpected(resolved.error());
    target = std::move(*resolved);
  }
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") return std::unexpected(system_error(EISDIR));
  const auto injected = [&](std::string_view step) { return how.fault ? how.fault(step) : 0; };

  Fd file;
  std::filesystem::path temp;
  for (int attempt = 0; attempt < kAttempts && file.fd < 0; ++attempt) {
    const std::filesystem::path candidate =
        folder / (how.temp_name ? how.temp_name(name, attempt) : default_temp_name(name));
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      file.fd = fd;
      temp = candidate;
      break;
    }
    const int err = errno;
    if (err == EEXIST) continue;
    // Some file systems answer EACCES for a name another user holds: taken all the same.
    struct stat st {};
    if (err == EACCES && ::lstat(candidate.c_str(), &st) == 0) continue;
    return std::unexpected(system_error(err));
  }
  if (file.fd < 0) return std::unexpected(Error{ErrorKind::NamesTaken, EEXIST});

  const auto fail = [&](int err) -> std::expected<void, Error> {
    ::close(file.fd);
    file.fd = -1;
    ::unlink(temp.c_str());
    return std::unexpected(system_error(err));
  };

  if (const int err = fill(file.fd)) return fail(err);
  struct stat old {};
  const bool keeps = how.keep_owner && ::stat(target.c_str(), &old) == 0;
  if (keeps) {
    // Owner first: a change of owner may clear the set-id bits that the mode restores.
    if (::fchown(file.fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) return fail(errno);
    if (old.st_nlink > 1)
      log::info("folium",
                "the saved file had other hard links; they keep the earlier version: " +
                    target.string());
  }
  // Exactly the mode asked for: the umask may have narrowed the one it was created with.
  const mode_t mode = how.mode  ? static_cast<mode_t>(*how.mode & 07777)
                      : keeps   ? static_cast<mode_t>(old.st_mode & 07777)
                                : (0666 & ~current_umask());
  if (::fchmod(file.fd, mode) != 0) return fail(errno);
  if (const int err = injected("sync")) return fail(err);
  if (how.sync && ::fsync(file.fd) != 0) return fail(errno);
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return std::unexpected(system_error(err));
  }
  int rename_err = injected("rename");
  if (rename_err == 0 && !how.replace) {
    rename_err = place_new(temp, target);
  } else if (rename_err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) {
    rename_err = errno;
  }
  if (rename_err != 0) {
    ::unlink(temp.c_str());
    return std::unexpected(system_error(rename_err));
  }
  if (how.sync) {
    // The rename itself is durable only once the folder is on disk; the new file is in
    // place either way, so a folder that cannot be synced is only worth a warning.
    const Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0 || ::fsync(dir.fd) != 0)
      log::warn("folium", "couldn't sync the folder of " + target.string() + ": " +
                              std::strerror(errno));
  }
  return {};
}

}  // namespace

std::expected<void, Error> write_atomically(const std::filesystem::path& target,
                                            std::span<const std::uint8_t> data,
                                            const AtomicWrite& how) {
  const auto fill = [&](int fd) {
    std::size_t done = 0;
    while (done < data.size()) {
      if (const int err = how.fault ? how.fault("write") : 0) return err;
      const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += static_cast<std::size_t>(n);
    }
    return 0;
  };
  return write_through(target, fill, how);
}

std::expected<void, Error> write_atomically(const std::filesystem::path& target,
                                            const std::function<int(int fd)>& write,
                                            const AtomicWrite& how) {
  const auto fill = [&](int fd) {
    if (const int err = how.fault ? how.fault("write") : 0) return err;
    return write(fd);
  };
  return write_through(target, fill, how);
}

std::expected<void, Error> write_atomically(const std::filesystem::path& target,
                                            std::string_view data, const AtomicWrite& how) {
  return write_atomically(
      target, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), how);
}

}  // namespace folium_platform
