// Writing a file through a temporary file beside it, and the mail-cache test.

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "folium/cos/ascii.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/crypt/siphash.hpp"
#include "folium/platform/atomic_file.hpp"
#include "folium/ui/shared/atomic_write.hpp"

namespace folium_ui::editing {

namespace {

// Replaces a file's contents through a temporary file with a keyed name, and answers small
// questions about paths. Both write_atomically overloads end in write_through, which refuses PDF
// data under an xml name, resolves the target for AsTarget, draws a key and passes the options to
// the platform layer. The temporary name hashes the attempt number under that key, so a retry
// tries another name. The key and the fault hook are per thread, so setting them affects only
// writes made on the same thread.
constexpr std::size_t kNamePartLimit = 128;

thread_local std::optional<std::array<std::uint64_t, 2>> fixed_key;
thread_local std::function<int(std::string_view)> fault_hook;

IoError os_error(int code) { return IoError{code, std::strerror(code)}; }

std::string file_name_of(std::string_view path) {
  return std::filesystem::path(std::string(path)).filename().string();
}

bool is_pdf_data(std::span<const std::uint8_t> data) {
  // The array also holds a terminating zero, so the length 5 is written out; the size test keeps
  // memcmp from reading past short data.
  static constexpr char kHead[] = "%PDF-";
  return data.size() >= 5 && std::memcmp(data.data(), kHead, 5) == 0;
}

bool xml_guarded(std::string_view path) {
  const auto ext = extension_of(path);
  return ext && folium_cos::ascii::ascii_iequal(*ext, "xml");
}

// One key per call: seeded once per thread from the system, then counted up, so a
// thread never draws the same key twice.
std::array<std::uint64_t, 2> next_key() {
  // A fixed key is returned as it is and does not advance the counter, so repeated writes on this
  // thread start from the same names.
  if (fixed_key) return *fixed_key;
  thread_local std::array<std::uint64_t, 2> state = [] {
    std::array<std::uint64_t, 2> seed{};
    auto* p = reinterpret_cast<unsigned char*>(seed.data());
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked for, so the loop continues from `got` until
    // both words are filled.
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
  // The key is copied before the increment, so the first call uses the seed itself and later calls
  // differ in the first word.
  const auto key = state;
  ++state[0];
  return key;
}

// The name part: the file name cut to whole characters within 128 bytes.
std::string name_part(std::string_view file_name) {
  // An empty or ill-formed name becomes "save", so the cut below can rely on valid UTF-8.
  std::string name = !file_name.empty() && folium_cos::utf8::valid_utf8(file_name)
                         ? std::string(file_name)
                         : "save";
  if (name.size() <= kNamePartLimit) return name;
  // name[cut] is the first byte dropped; while it is a continuation byte the cut moves back to
  // that character's lead byte. With 127 ASCII bytes and then a three-byte character, the cut goes
  // from 128 to 127 and the whole character is dropped.
  std::size_t cut = kNamePartLimit;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  name.resize(cut);
  return name;
}

IoError io_error(const folium_platform::Error& error) {
  // This kind is reported as EEXIST with its own text; other kinds pass on the code they carry.
  if (error.kind == folium_platform::ErrorKind::NamesTaken)
    return IoError{EEXIST, std::string(kAllNamesTaken)};
  return os_error(error.code);
}

}  // namespace

std::optional<std::string> extension_of(std::string_view path) {
  const std::string name = file_name_of(path);
  if (name.empty() || name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  // A leading dot marks a hidden file, not an extension: ".profile" gives nullopt, "a.tar.gz"
  // gives "gz", and "a." gives an empty string, not nullopt.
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
  // Fixing the byte order makes the hash input the same on any machine: attempt 258 becomes 02 01
  // and six zeros.
  for (int b = 0; b < 8; ++b) le[b] = static_cast<std::uint8_t>(attempt >> (8 * b));
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(siphash13(k0, k1, le)));
  // At most 1 + 128 + 8 + 16 + 4 = 157 bytes, which fits the usual 255-byte limit on a file name.
  return "." + name_part(file_name) + ".folium-" + hex + ".tmp";
}

void set_thread_key(std::optional<std::array<std::uint64_t, 2>> key) { fixed_key = key; }

void set_fault(std::function<int(std::string_view)> fault) { fault_hook = std::move(fault); }

}  // namespace detail

namespace {

// The write both overloads make: `data` is the new contents (only its head is looked at),
// written by `fill` to the temporary file's descriptor.
std::expected<void, IoError> write_through(const std::string& target,
                                           std::span<const std::uint8_t> data,
                                           const std::function<int(int fd)>& fill, Access access) {
  // Tested on the name as given, before any link is resolved; the second test below catches a link
  // with a harmless name that leads to an xml file.
  if (is_pdf_data(data) && xml_guarded(target))
    return std::unexpected(IoError{EACCES, std::string(kXmlOverPdf)});
  // A private copy replaces whatever name it is given, link or not: it never writes
  // through a link into another place.
  std::string final_path = target;
  if (access == Access::AsTarget) {
    auto resolved = folium_platform::final_file(target);
    if (!resolved) return std::unexpected(io_error(resolved.error()));
    final_path = resolved->string();
  }
  if (is_pdf_data(data) && xml_guarded(final_path))
    return std::unexpected(IoError{EACCES, std::string(kXmlOverPdf)});

  const auto key = next_key();
  folium_platform::AtomicWrite how;
  if (access == Access::OwnerOnly) how.mode = 0600;
  how.keep_owner = access == Access::AsTarget;
  how.replace = access != Access::NewOnly;
  // The key is captured by value and stays the same for the whole write; only the attempt number
  // changes the name.
  how.temp_name = [key](std::string_view file_name, int attempt) {
    return detail::temp_name(file_name, key[0], key[1], static_cast<std::uint64_t>(attempt));
  };
  if (fault_hook) how.fault = fault_hook;
  // An empty `fill` selects the overload that writes `data` itself; otherwise `data` has served
  // only for the PDF test.
  auto written = fill ? folium_platform::write_atomically(final_path, fill, how)
                      : folium_platform::write_atomically(final_path, data, how);
  if (!written) return std::unexpected(io_error(written.error()));
  return {};
}

}  // namespace

std::expected<void, IoError> write_atomically(const std::string& target,
                                              std::span<const std::uint8_t> data, Access access) {
  return write_through(target, data, {}, access);
}

std::expected<void, IoError> write_atomically(const std::string& target,
                                              const folium_cos::bytes::Storage& data,
                                              Access access) {
  return write_through(
      target, data.span(), [&data](int fd) { return folium_cos::bytes::write_to(data, fd); },
      access);
}

bool is_mail_temp_copy(std::string_view path) {
  // Backslashes and ASCII capitals are folded first, so the needles need one spelling each. The
  // last needle has no closing slash and so also matches folder names that merely begin with it.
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
