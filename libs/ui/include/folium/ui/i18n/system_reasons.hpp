#pragma once
// The operating system's reasons a user can meet, by error number: each English text is
// the system's own words for its number (what `std::strerror` gives), so that a reason a
// carrier kept as text is recognised and said in the user's language. A number outside the
// table is shown in the system's words, as data. Header only: the text-list tool reads the
// table without linking the screens.

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "folium/feature/kinds.hpp"

namespace folium_platform {
struct Error;
}
namespace folium_ui::editing {
struct IoError;
}
namespace folium_ui::recovery {
struct Error;
}

namespace folium_ui::i18n {

struct SystemReason {
  int code;
  std::string_view english;
};

inline constexpr std::array<SystemReason, 31> kSystemReasons{{
    {ENOENT, "No such file or directory"},
    {EACCES, "Permission denied"},
    {EPERM, "Operation not permitted"},
    {ENOSPC, "No space left on device"},
    {EDQUOT, "Disk quota exceeded"},
    {EROFS, "Read-only file system"},
    {EEXIST, "File exists"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {ENOTEMPTY, "Directory not empty"},
    {ENAMETOOLONG, "File name too long"},
    {ELOOP, "Too many levels of symbolic links"},
    {EBUSY, "Device or resource busy"},
    {ETXTBSY, "Text file busy"},
    {EIO, "Input/output error"},
    {EMFILE, "Too many open files"},
    {ENFILE, "Too many open files in system"},
    {ENOMEM, "Cannot allocate memory"},
    {EFBIG, "File too large"},
    {EXDEV, "Invalid cross-device link"},
    {EBADF, "Bad file descriptor"},
    {EINVAL, "Invalid argument"},
    {EAGAIN, "Resource temporarily unavailable"},
    {EOPNOTSUPP, "Operation not supported"},
    {EPIPE, "Broken pipe"},
    {ECONNREFUSED, "Connection refused"},
    {ECONNRESET, "Connection reset by peer"},
    {ENOTCONN, "Transport endpoint is not connected"},
    {ETIMEDOUT, "Connection timed out"},
    {EHOSTUNREACH, "No route to host"},
    {ENETUNREACH, "Network is unreachable"},
}};

/// The system's reason for error number `code` in the user's language: its row of the table
/// through the catalogue, or for a number outside the table the system's own words, as data.
std::string system_reason(int code);
/// A reason a carrier keeps as a number and a text: said through the table when the text is
/// the system's own words for that number; any other text (a refusal of the program's own,
/// or a reason from a library) is shown as it is, as data.
std::string system_reason(int code, std::string_view text);
/// The same through `translate`, for an error of the shared shape that keeps a system
/// call's number and words as one of its values.
inline std::string system_reason(int code, std::string_view text, folium_feature::Translate translate) {
  if (code != 0 && text == std::strerror(code))
    for (const auto& row : kSystemReasons)
      if (row.code == code) return std::string(translate(row.english));
  return folium_feature::data(text);
}

/// A failed write of a file, said with the system's reason in the user's language.
std::string describe(const editing::IoError& error);
/// A failure of the platform layer: a system call's reason in the user's language.
std::string describe(const folium_platform::Error& error);
/// A recovery copy that could not be read or written.
std::string describe(const recovery::Error& error);

}  // namespace folium_ui::i18n
