// Reading whole files, bounded and refusing anything but a regular file without waiting on
// it, and the names of files as the interface shows them. A Linux file name is any bytes;
// the interface needs UTF-8.

#include "folium/ui/shared/file_reading.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "look/ascii_text.hpp"
#include "folium/cos/utf8.hpp"

namespace folium_ui {

namespace {

// Larger files than this are not read into memory.
constexpr std::uint64_t kFileReadLimit = std::uint64_t{4} << 30;

std::string path_file_name(std::string_view path) {
  return std::filesystem::path{std::string(path)}.filename().string();
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Opens `path` without waiting on it (non-blocking, so that a pipe or device handed over
// cannot hold the frame on open) and hands `read` the descriptor and size of a regular file
// of at most `limit` bytes, closing it after; anything else is refused before a byte is read.
template <class Read>
auto read_opened(const std::string& path, std::uint64_t limit, Read read)
    -> decltype(read(0, std::uint64_t{})) {
  using files::ReadFailure;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(ReadFailure::system(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(ReadFailure::system(errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(ReadFailure::of(files::ReadFailureKind::NotRegular));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > limit) return std::unexpected(ReadFailure::of(files::ReadFailureKind::TooLarge));
  return read(fd, size);
}

}  // namespace

namespace files {

std::string display_name(const std::string& path, std::string_view fallback) {
  const std::string name = path_file_name(path);
  return valid_utf8(name.empty() ? fallback : name);
}

std::expected<std::vector<std::uint8_t>, ReadFailure> read_bounded(const std::string& path,
                                                                   std::uint64_t limit) {
  return read_opened(path, limit, [&](int fd, std::uint64_t size)
                                      -> std::expected<std::vector<std::uint8_t>, ReadFailure> {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    std::uint8_t chunk[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(ReadFailure::system(errno));
      }
      if (n == 0) break;
      // The file may grow while it is read.
      if (bytes.size() + static_cast<std::size_t>(n) > limit)
        return std::unexpected(ReadFailure::of(ReadFailureKind::TooLarge));
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
  });
}

std::expected<std::vector<std::uint8_t>, ReadFailure> read_regular(const std::string& path) {
  return read_bounded(path, kFileReadLimit);
}

std::expected<folium_cos::bytes::Buffer, ReadFailure> read_document(const std::string& path) {
  return read_opened(path, kFileReadLimit, [](int fd, std::uint64_t)
                                               -> std::expected<folium_cos::bytes::Buffer, ReadFailure> {
    auto read = folium_cos::bytes::read_file(fd, kFileReadLimit);
    if (read) return std::move(*read);
    if (read.error().too_large) return std::unexpected(ReadFailure::of(ReadFailureKind::TooLarge));
    return std::unexpected(ReadFailure::system(read.error().error));
  });
}

std::pair<std::string, std::expected<std::vector<std::uint8_t>, ReadFailure>> read_named(
    const std::string& path) {
  return {display_name(path, "file.pdf"), read_regular(path)};
}

std::string file_stem_from_user(std::string_view text) {
  std::string_view s = ascii::trim(text);
  if (s.size() > 3 && upper_ascii(s.substr(s.size() - 4)) == ".PDF") s.remove_suffix(4);
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // C1 controls are two bytes in UTF-8: C2 80 to C2 9F.
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      out += '_';
      i += 2;
      continue;
    }
    if (c < 0x20 || c == 0x7F || std::strchr("\"*/:<>?\\|", static_cast<int>(c)) != nullptr)
      out += '_';
    else
      out += static_cast<char>(c);
    ++i;
  }
  if (out.size() > 200) {
    std::size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  std::string_view t = ascii::trim(out);
  while (!t.empty() && (t.back() == '.' || t.back() == ' ')) t.remove_suffix(1);
  std::string result(t);
  const std::string head = upper_ascii(result.substr(0, result.find('.')));
  static constexpr std::string_view kReserved[] = {"CON", "PRN", "AUX", "NUL"};
  bool reserved =
      std::find(std::begin(kReserved), std::end(kReserved), head) != std::end(kReserved);
  if (head.size() == 4 && (head.starts_with("COM") || head.starts_with("LPT")) && head[3] >= '1' &&
      head[3] <= '9')
    reserved = true;
  if (reserved) result.insert(result.begin(), '_');
  return result;
}


// Each ill-formed sequence (its longest well-formed beginning, at least one byte) becomes
// one U+FFFD.
std::string valid_utf8(std::string_view text) { return folium_cos::utf8::lossy_utf8(text); }

}  // namespace files

}  // namespace folium_ui
