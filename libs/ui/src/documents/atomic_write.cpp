// Writing a file through a temporary file beside it, and the mail-cache test.

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "folium/cos/utf8.hpp"
#include "folium/crypt/siphash.hpp"
#include "folium/platform/log.hpp"
#include "folium/ui/documents/atomic_write.hpp"

namespace folium_ui::editing {

namespace {

constexpr int kAttempts = 16;
constexpr std::size_t kNamePartLimit = 128;
// Longer chains of symbolic links than this are refused (the system's own limit).
constexpr int kLinkHops = 40;

thread_local std::optional<std::array<std::uint64_t, 2>> fixed_key;
thread_local std::function<int(std::string_view)> fault_hook;

IoError os_error(int code) { return IoError{code, std::strerror(code)}; }

int injected(std::string_view step) { return fault_hook ? fault_hook(step) : 0; }

std::string file_name_of(std::string_view path) {
  return std::filesystem::path(std::string(path)).filename().string();
}

bool is_pdf_data(std::span<const std::uint8_t> data) {
  static constexpr char kHead[] = "%PDF-";
  return data.size() >= 5 && std::memcmp(data.data(), kHead, 5) == 0;
}

bool xml_guarded(std::string_view path) {
  const auto ext = extension_of(path);
  if (!ext || ext->size() != 3 || !folium_cos::utf8::valid_utf8(*ext)) return false;
  std::string lower = *ext;
  for (auto& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower == "xml";
}

// One key per call: seeded once per thread from the system, then counted up, so a
// thread never draws the same key twice.
std::array<std::uint64_t, 2> next_key() {
  if (fixed_key) return *fixed_key;
  thread_local std::array<std::uint64_t, 2> state = [] {
    std::array<std::uint64_t, 2> seed{};
    auto* p = reinterpret_cast<unsigned char*>(seed.data());
    std::size_t got = 0;
    while (got < sizeof seed) {
      const ssize_t n = ::getrandom(p + got, sizeof seed - got, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        // Without the system's source the names still differ between threads and calls.
        seed[0] ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&got));
        seed[1] ^= static_cast<std::uint64_t>(::getpid());
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    return seed;
  }();
  const auto key = state;
  ++state[0];
  return key;
}

// The name part: the file name cut to whole characters within 128 bytes.
std::string name_part(std::string_view file_name) {
  std::string name = !file_name.empty() && folium_cos::utf8::valid_utf8(file_name)
                         ? std::string(file_name)
                         : "save";
  if (name.size() <= kNamePartLimit) return name;
  std::size_t cut = kNamePartLimit;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  name.resize(cut);
  return name;
}

// Follows symbolic links at the last component to the file that is to be replaced.
std::expected<std::string, IoError> final_file(const std::string& target) {
  std::string path = target;
  for (int hop = 0; hop < kLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return std::unexpected(os_error(errno));
    link.resize(static_cast<std::size_t>(n));
    const std::filesystem::path next(link);
    path = next.is_absolute() ? link : (std::filesystem::path(path).parent_path() / next).string();
  }
  return std::unexpected(os_error(ELOOP));
}

// The process's umask, read without changing it where /proc tells it.
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

// Moves the finished temporary file to `target` only while nothing is there; gives the
// error number (EEXIST when something is). Where the file system refuses the exclusive
// rename, a hard link does the same (it fails on an existing name) and the temporary
// name goes.
int place_new(const std::string& temp, const std::string& target) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(temp.c_str(), target.c_str()) != 0) return errno;
  ::unlink(temp.c_str());
  return 0;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::optional<std::string> extension_of(std::string_view path) {
  const std::string name = file_name_of(path);
  if (name.empty() || name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

namespace detail {

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data) {
  return folium_crypt::siphash13(k0, k1, data);
}

std::string temp_name(std::string_view file_name, std::uint64_t k0, std::uint64_t k1,
                      std::uint64_t attempt) {
  std::array<std::uint8_t, 8> le{};
  for (int b = 0; b < 8; ++b) le[b] = static_cast<std::uint8_t>(attempt >> (8 * b));
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(siphash13(k0, k1, le)));
  return "." + name_part(file_name) + ".folium-" + hex + ".tmp";
}

void set_thread_key(std::optional<std::array<std::uint64_t, 2>> key) { fixed_key = key; }

void set_fault(std::function<int(std::string_view)> fault) { fault_hook = std::move(fault); }

}  // namespace detail

std::expected<void, IoError> write_atomically(const std::string& target,
                                              std::span<const std::uint8_t> data, Access access) {
  if (is_pdf_data(data) && xml_guarded(target))
    return std::unexpected(IoError{EACCES, std::string(kXmlOverPdf)});
  // A private copy replaces whatever name it is given, link or not: it never writes
  // through a link into another place.
  auto resolved = access != Access::AsTarget ? std::expected<std::string, IoError>(target)
                                             : final_file(target);
  if (!resolved) return std::unexpected(resolved.error());
  if (is_pdf_data(data) && xml_guarded(*resolved))
    return std::unexpected(IoError{EACCES, std::string(kXmlOverPdf)});
  const std::filesystem::path final_path(*resolved);
  std::filesystem::path folder = final_path.parent_path();
  if (folder.empty()) folder = ".";
  const std::string file_name = final_path.filename().string();

  const auto key = next_key();
  Fd file;
  std::string temp;
  for (int attempt = 0; attempt < kAttempts && file.fd < 0; ++attempt) {
    const std::string candidate =
        (folder / detail::temp_name(file_name, key[0], key[1], static_cast<std::uint64_t>(attempt)))
            .string();
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      file.fd = fd;
      temp = candidate;
      break;
    }
    const int err = errno;
    if (err == EEXIST) continue;
    if (err == EACCES) {
      struct stat st {};
      if (::lstat(candidate.c_str(), &st) == 0) continue;
    }
    return std::unexpected(os_error(err));
  }
  if (file.fd < 0) return std::unexpected(IoError{EEXIST, std::string(kAllNamesTaken)});

  const auto fail = [&](int err) -> std::expected<void, IoError> {
    ::close(file.fd);
    file.fd = -1;
    ::unlink(temp.c_str());
    return std::unexpected(os_error(err));
  };

  std::size_t done = 0;
  while (done < data.size()) {
    if (const int err = injected("write")) return fail(err);
    const ssize_t n = ::write(file.fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }

  // The new file takes the old one's mode and, where the system lets us, its owner.
  struct stat old {};
  if (access == Access::OwnerOnly) {
    // Created 0600 above; made exactly that in case the umask narrowed it further.
    if (::fchmod(file.fd, 0600) != 0) return fail(errno);
  } else if (access == Access::AsTarget && ::stat(final_path.c_str(), &old) == 0) {
    // Owner first: a change of owner may clear the set-id bits that the mode restores.
    if (::fchown(file.fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) return fail(errno);
    if (::fchmod(file.fd, old.st_mode & 07777) != 0) return fail(errno);
    if (old.st_nlink > 1)
      folium_platform::log::info(
          "folium", "the saved file had other hard links; they keep the earlier version: " +
                        final_path.string());
  } else if (::fchmod(file.fd, 0666 & ~current_umask()) != 0) {
    return fail(errno);
  }

  if (const int err = injected("sync")) return fail(err);
  if (::fsync(file.fd) != 0) return fail(errno);
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return std::unexpected(os_error(err));
  }
  int rename_err = injected("rename");
  if (rename_err == 0 && access == Access::NewOnly) {
    rename_err = place_new(temp, final_path.string());
  } else if (rename_err == 0 && ::rename(temp.c_str(), final_path.c_str()) != 0) {
    rename_err = errno;
  }
  if (rename_err != 0) {
    ::unlink(temp.c_str());
    return std::unexpected(os_error(rename_err));
  }
  // The rename itself is durable only once the folder is on disk.
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0 || ::fsync(dir.fd) != 0)
    folium_platform::log::warn("folium", "couldn't sync the folder of " + final_path.string() +
                                             ": " + std::strerror(errno));
  return {};
}

bool is_mail_temp_copy(std::string_view path) {
  std::string copy(path);
  for (auto& c : copy) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view needle :
       {"/inetcache/content.outlook/", "/temporary internet files/content.outlook/",
        "/microsoft.outlookforwindows"})
    if (copy.find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace folium_ui::editing
