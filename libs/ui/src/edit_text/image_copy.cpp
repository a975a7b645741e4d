// The copied picture's file: its name, its folder and the write that replaces the earlier
// copies. The folder and the file are reached without following links: the folder is
// opened once and every name is taken relative to it.

#include "folium/ui/edit_text/image_copy.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "folium/platform/folders.hpp"
#include "folium/platform/portable.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui::image_pick {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPrefixCharacters = 80;

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The length of the UTF-8 sequence starting at `text[i]` and its code point; a byte that
// starts no valid sequence counts as one character of its own (code point 0xFFFD).
std::pair<std::size_t, char32_t> next_character(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {1, lead};
  std::size_t n = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead >= 0xF5) n = 0;
  if (n == 0 || i + n > text.size()) return {1, 0xFFFD};
  char32_t cp = lead & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {1, 0xFFFD};
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms and surrogates are no characters.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return {1, 0xFFFD};
  return {n, cp};
}

bool replaced(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xFFFD) return true;
  return std::u32string_view(U"/\\:*?\"<>|").find(cp) != std::u32string_view::npos;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Deletes the regular files of the folder whose names have the copied-image form; a
// folder, a link or any other name stays. Failures are passed over: the copy goes on.
void clear_earlier_copies(int folder) {
  const int listing = ::dup(folder);
  if (listing < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
  if (!dir) {
    ::close(listing);
    return;
  }
  ::rewinddir(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (!is_copied_image_name(name)) continue;
    struct stat st{};
    if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    (void)::unlinkat(folder, entry->d_name, 0);
  }
}

// Writes all of `bytes` to `fd`; the error number on failure.
int write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

CopyFileError CopyFileError::not_written(int code) {
  CopyFileError e(Kind::NotWritten);
  e.code_ = code;
  e.text_ = std::strerror(code);
  return e;
}

folium_feature::Args CopyFileError::args(folium_feature::Translate translate) const {
  if (kind() == Kind::NotAFolder) return {{"path", folium_feature::data(text_)}};
  if (kind() == Kind::NotWritten)
    return {{"reason", i18n::system_reason(code_, text_, translate)}};
  return {};
}

bool is_copied_image_name(std::string_view name) {
  if (!name.ends_with(".png") && !name.ends_with(".jpg")) return false;
  const std::string_view stem = name.substr(0, name.size() - 4);
  const std::size_t img = stem.rfind(" img");
  if (img == std::string_view::npos || !all_digits(stem.substr(img + 4))) return false;
  const std::string_view before = stem.substr(0, img);
  const std::size_t p = before.rfind(" p");
  if (p == std::string_view::npos || !all_digits(before.substr(p + 2))) return false;
  return p > 0;
}

std::string copied_image_prefix(std::string_view document_name) {
  const std::size_t dot = document_name.rfind('.');
  const std::string_view base = dot == std::string_view::npos ? document_name : document_name.substr(0, dot);
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < base.size() && characters < kPrefixCharacters; ++characters) {
    const auto [length, cp] = next_character(base, i);
    if (replaced(cp))
      out += '_';
    else
      out.append(base.substr(i, length));
    i += length;
  }
  std::string_view kept = out;
  while (!kept.empty() && blank(kept.front())) kept.remove_prefix(1);
  while (!kept.empty() && blank(kept.back())) kept.remove_suffix(1);
  while (!kept.empty() && kept.front() == '.') kept.remove_prefix(1);
  while (!kept.empty() && kept.back() == '.') kept.remove_suffix(1);
  return kept.empty() ? std::string("Folium") : std::string(kept);
}

std::string copied_image_name(std::string_view prefix, std::uint64_t page, std::size_t image,
                              std::string_view extension) {
  return std::string(prefix) + " p" + std::to_string(page + 1) + " img" + std::to_string(image + 1) +
         "." + std::string(extension);
}

std::optional<fs::path> copy_folder(const std::optional<fs::path>& portable_data,
                                    const std::optional<fs::path>& local_data) {
  if (portable_data && !portable_data->empty()) return *portable_data / "Clipboard";
  if (local_data && !local_data->empty() && local_data->is_absolute())
    return *local_data / "Folium" / "Clipboard";
  return std::nullopt;
}

std::optional<fs::path> copy_folder() {
  return copy_folder(folium_platform::portable::data_dir(), folium_platform::local_data_dir());
}

std::expected<fs::path, CopyFileError> write_copied_image(const fs::path& folder,
                                                          std::string_view name,
                                                          std::span<const std::uint8_t> bytes) {
  // A name that could reach outside the folder, or be taken for "." or "..", is refused.
  if (!is_copied_image_name(name) || name.find('/') != std::string_view::npos ||
      name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return std::unexpected(CopyFileError::of(CopyFileErrorKind::BadName));
  (void)folium_platform::create_missing_dirs(folder);
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
    return std::unexpected(CopyFileError::not_a_folder(folder.string()));
  const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR)
      return std::unexpected(CopyFileError::not_a_folder(folder.string()));
    return std::unexpected(CopyFileError::not_written(errno));
  }
  clear_earlier_copies(dir.fd);
  // The file appears under its name only once it is whole.
  const std::string temporary = "." + std::string(name) + ".part";
  (void)::unlinkat(dir.fd, temporary.c_str(), 0);
  const int fd = ::openat(dir.fd, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(CopyFileError::not_written(errno));
  int failure = write_all(fd, bytes);
  if (::close(fd) != 0 && failure == 0) failure = errno;
  const std::string final_name(name);
  if (failure == 0 && ::renameat(dir.fd, temporary.c_str(), dir.fd, final_name.c_str()) != 0)
    failure = errno;
  if (failure != 0) {
    (void)::unlinkat(dir.fd, temporary.c_str(), 0);
    return std::unexpected(CopyFileError::not_written(failure));
  }
  return folder / final_name;
}

}  // namespace folium_ui::image_pick
