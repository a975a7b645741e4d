// The digital IDs the user signs with: their list entries made from certificates, the
// folder and the never-replacing names of new ID files, the store's identities, and the
// hexadecimal and key-usage texts of the certificate screens.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/uchar.h>

#include <cerrno>
#include <cstdio>

#include "folium/cos/bytes.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/sign/windows.hpp"
#include "folium/ui/shared/data_folders.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/sign/family.hpp"
#include "folium/ui/sign/sign_ui.hpp"

namespace folium_ui::sign_ui {

namespace {

// Attribute types in dotted form, matched as plain strings by `first`: the X.520 common name and,
// below it, the PKCS #9 e-mail address.
constexpr std::string_view kCommonName = "2.5.4.3";
constexpr std::string_view kEmail = "1.2.840.113549.1.9.1";

// A name may hold the same attribute type more than once; the first in the certificate's order
// wins. No match gives nullopt rather than "", so a caller picks its own fallback.
std::optional<std::string> first(const folium_sign::x509::Name& name, std::string_view oid) {
  for (const auto& [id, value] : name.attributes)
    if (id == oid) return value;
  return std::nullopt;
}

// Pads with leading zeros up to `width` and never cuts: 3 at width 2 gives "03", 2027 at width 2
// would stay "2027". The buffer holds the ten digits a 32-bit number can need.
std::string two(std::uint32_t n, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*u", width, n);
  return buf;
}

// `err` is an errno value, which the generic category understands, so callers can compare the code
// with std::errc. Take errno before other calls can change it.
FileError file_error(int err) {
  const std::error_code code(err, std::generic_category());
  return {code, code.message()};
}

}  // namespace

// The issuer shows its common name when it has one and its whole name otherwise; a missing e-mail
// becomes "". Of the expiry only the day is kept, in the certificate's own terms: year 2027, month
// 3, day 9 gives "2027.03.09".
DigitalIdEntry entry_for(std::string path, const folium_sign::x509::Certificate& certificate) {
  DigitalIdEntry e;
  e.path = std::move(path);
  e.name = certificate.subject.display_name();
  e.issuer = first(certificate.issuer, kCommonName).value_or(certificate.issuer.display());
  e.email = first(certificate.subject, kEmail).value_or("");
  const auto& t = certificate.not_after;
  e.expires = two(t.year, 4) + "." + two(t.month, 2) + "." + two(t.day, 2);
  return e;
}

// The path identifies an entry. Adding a known path replaces its entry where it stands, so indexes
// into the list, such as the draft's `chosen`, keep their meaning; a new path goes to the end.
// Returns the entry's index either way.
std::size_t SignFamily::add_digital_id(std::string path,
                                       const folium_sign::x509::Certificate& certificate) {
  auto& ids = state_.digital_ids;
  DigitalIdEntry entry = entry_for(std::move(path), certificate);
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i].path == entry.path) {
      ids[i] = std::move(entry);
      return i;
    }
  ids.push_back(std::move(entry));
  return ids.size() - 1;
}

// The folder sits beside the recovery folder: "/a/recovery" gives "/a/Digital IDs". A bare
// "recovery" has no parent and gives nullopt, so the result is never relative to the working
// directory by accident. Nothing is created on disk here.
std::optional<std::filesystem::path> id_dir_for(const std::optional<std::filesystem::path>& recovery) {
  if (!recovery || !recovery->has_parent_path()) return std::nullopt;
  return recovery->parent_path() / "Digital IDs";
}

std::optional<std::filesystem::path> id_dir() {
  return id_dir_for(data_folders::recovery());
}

namespace {

// The characters of `text` with their bytes, white space (Unicode's) at the ends left out.
std::vector<std::pair<char32_t, std::string_view>> trimmed_chars(std::string_view text) {
  std::vector<std::pair<char32_t, std::string_view>> chars;
  // `next_char` moves `i` past the character it reads, so the loop has no step of its own and `at`
  // to `i` spans that character's bytes. The views point into `text` and must not outlive it.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t c = folium_cos::utf8::next_char(text, i);
    chars.emplace_back(c, text.substr(at, i - at));
  }
  // The second scan stops at `b`, so text of nothing but white space ends with b == e and an empty
  // result.
  std::size_t b = 0, e = chars.size();
  while (b < e && u_isUWhiteSpace(static_cast<UChar32>(chars[b].first))) ++b;
  while (e > b && u_isUWhiteSpace(static_cast<UChar32>(chars[e - 1].first))) --e;
  return {chars.begin() + static_cast<std::ptrdiff_t>(b), chars.begin() + static_cast<std::ptrdiff_t>(e)};
}

}  // namespace

// Joins the original bytes of the kept characters, so the inside of the text stays as typed. Blank
// text gives "", which the signature sketch takes as no reason or location.
std::string trim_text(std::string_view text) {
  std::string out;
  for (const auto& [c, bytes] : trimmed_chars(text)) out += bytes;
  return out;
}

// Makes a file name from a person's name: letters, numbers, spaces and hyphens stay, the rest
// become "_", so " Ann O'Neil/2 " gives "Ann O_Neil_2". Slashes and dots are replaced too, so the
// result can't lead to another folder. It can be empty when the name is blank.
std::string file_stem(std::string_view name) {
  std::string out;
  const auto chars = trimmed_chars(name);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const auto u = static_cast<UChar32>(chars[i].first);
    const auto type = u_charType(u);
    const bool numeric = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
                         type == U_OTHER_NUMBER;
    if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || numeric || u == ' ' || u == '-')
      out += chars[i].second;
    else
      out += '_';
  }
  return out;
}

// Tries "stem.p12", "stem 2.p12", "stem 3.p12" and so on until one can be created. `stem` is used
// as it is, so it should come from `file_stem`. The folder must exist already.
std::expected<std::filesystem::path, FileError> save_new_id_file(const std::filesystem::path& folder,
                                                                 std::string_view stem,
                                                                 std::span<const std::uint8_t> bytes) {
  for (int n = 1; n <= 10000; ++n) {
    std::string name(stem);
    if (n > 1) name += " " + std::to_string(n);
    name += ".p12";
    const std::filesystem::path path = folder / name;
    // The file holds a key: only its owner may read it, and nothing there is replaced.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      // Saved at once, as lstat below may set errno anew.
      const int err = errno;
      struct stat st{};
      // A taken name moves on to the next number. EACCES counts as taken only if something is
      // there under that name; otherwise the folder itself refuses, and other numbers would fail
      // the same way.
      if (err == EEXIST || (err == EACCES && ::lstat(path.c_str(), &st) == 0)) continue;
      return std::unexpected(file_error(err));
    }
    std::size_t done = 0;
    int failed = 0;
    // write may accept only part of the data, so `done` marks where the next call goes on; a call
    // interrupted by a signal is repeated.
    while (done < bytes.size()) {
      const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        failed = errno;
        break;
      }
      done += static_cast<std::size_t>(w);
    }
    // Some write errors show up only when the data is forced to disk, so success isn't reported
    // before fsync. After a failed write it is skipped, which keeps the first error.
    if (failed == 0 && ::fsync(fd) != 0) failed = errno;
    ::close(fd);
    // Half a file would be a broken ID that also occupies the name, so it is removed before the
    // error is returned.
    if (failed != 0) {
      ::unlink(path.c_str());
      return std::unexpected(file_error(failed));
    }
    return path;
  }
  // Reached only when all 10000 names were taken.
  return std::unexpected(FileError{std::make_error_code(std::errc::file_exists),
                                   "no free file name for the digital ID"});
}

// Passes the password on by move, so no second copy stays here, and turns the store's error into a
// text the interface can show. The ID is moved out of the result as well.
std::expected<folium_sign::pkcs12::DigitalId, i18n::Text> windows_id(
    std::string_view reference, folium_sign::windows::TokenPassword password) {
  auto id = folium_sign::windows::find(reference, std::move(password));
  if (!id) return std::unexpected(i18n::Text::of(id.error()));
  return std::move(*id);
}

// The largest digital ID file read.
constexpr std::uint64_t kIdFileLimit = std::uint64_t{16} << 20;

std::expected<std::vector<std::uint8_t>, i18n::Text> read_id_file(const std::string& path) {
  // Puts the path before the reason, so the message tells which file failed.
  const auto failed = [&](int err) {
    return std::unexpected(
        i18n::Text::filled("{name}: {reason}", {{"name", path}, {"reason", i18n::system_reason(err)}}));
  };
  // Non-blocking and regular files only, so that a pipe or a device chosen in the picker
  // can't hold the window; a digital ID is a few kilobytes, so the bound is generous.
  auto read = folium_cos::bytes::read_regular_file(path, kIdFileLimit);
  // Exceeding the limit is not a system error, so it is given as EFBIG and gets its wording the
  // same way as the others.
  if (!read) return failed(read.error().too_large ? EFBIG : read.error().error);
  return std::vector<std::uint8_t>((*read)->begin(), (*read)->end());
}

// Upper-case pairs with a space between bytes: 0x0A, 0xFF gives "0A FF". No bytes give "".
std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Bit n, counted from the lowest, stands for the name at index n, so the order of kNames must not
// change: 0x60 has bits 5 and 6 and gives "Certificate Signing, CRL Signing". Bits above 8 are
// ignored; if none of the nine is set, the text is "None".
std::string key_usage(std::uint16_t bits) {
  static constexpr const char* kNames[] = {
      i18n::en("Digital Signature"), i18n::en("Non-Repudiation"), i18n::en("Key Encipherment"),
      i18n::en("Data Encipherment"), i18n::en("Key Agreement"),   i18n::en("Certificate Signing"),
      i18n::en("CRL Signing"),       i18n::en("Encipher Only"),   i18n::en("Decipher Only")};
  std::string out;
  for (unsigned n = 0; n < 9; ++n)
    if ((bits >> n) & 1u) {
      if (!out.empty()) out += ", ";
      out += i18n::t(kNames[n]);
    }
  return out.empty() ? std::string(i18n::t("None")) : out;
}

}  // namespace folium_ui::sign_ui
