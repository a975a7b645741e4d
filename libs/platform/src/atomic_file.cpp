#include "folium/platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

namespace folium_platform {

namespace {

constexpr int kAttempts = 16;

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

}  // namespace

std::expected<void, Error> write_atomically(const std::filesystem::path& target,
                                            std::span<const std::uint8_t> data,
                                            const AtomicWrite& how) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") return std::unexpected(system_error(EISDIR));

  Fd file;
  std::filesystem::path temp;
  for (int attempt = 0; attempt < kAttempts && file.fd < 0; ++attempt) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random_bits()));
    const std::filesystem::path candidate = folder / ("." + name + "." + hex + ".tmp");
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      file.fd = fd;
      temp = candidate;
      break;
    }
    const int err = errno;
    if (err == EEXIST) continue;
    return std::unexpected(system_error(err));
  }
  if (file.fd < 0) return std::unexpected(system_error(EEXIST));

  const auto fail = [&](int err) -> std::expected<void, Error> {
    ::close(file.fd);
    file.fd = -1;
    ::unlink(temp.c_str());
    return std::unexpected(system_error(err));
  };

  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(file.fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // Exactly the mode asked for: the umask may have narrowed the one it was created with.
  const mode_t mode = how.mode ? static_cast<mode_t>(*how.mode & 07777) : (0666 & ~current_umask());
  if (::fchmod(file.fd, mode) != 0) return fail(errno);
  if (how.sync && ::fsync(file.fd) != 0) return fail(errno);
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return std::unexpected(system_error(err));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return std::unexpected(system_error(err));
  }
  if (how.sync) {
    // The rename itself is durable only once the folder is on disk; the new file is in
    // place either way, so a folder that cannot be synced is not a failure.
    const Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) (void)::fsync(dir.fd);
  }
  return {};
}

std::expected<void, Error> write_atomically(const std::filesystem::path& target,
                                            std::string_view data, const AtomicWrite& how) {
  return write_atomically(
      target, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), how);
}

}  // namespace folium_platform
