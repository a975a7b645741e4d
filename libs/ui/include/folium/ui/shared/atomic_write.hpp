#pragma once
// Writing files for the user without ever leaving half of one: every saved document,
// exported file and recovery copy goes through `write_atomically`, which writes a
// temporary file beside the target, forces it to disk and renames it over the target.
// Also the test for documents a mail program opened from its attachment cache.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace folium_cos::bytes {
class Storage;
}

namespace folium_ui::editing {

// An I/O failure: the system's error number (EACCES, EEXIST, ENOSPC, ...) and its text.
struct IoError {
  int code = 0;
  std::string text;
  friend bool operator==(const IoError&, const IoError&) = default;
};

// The text of the refusal to put PDF data over a file named .xml.
inline constexpr std::string_view kXmlOverPdf =
    "Em hipótese alguma o sistema deve salvar um arquivo XML por cima de dados PDF";
inline constexpr std::string_view kAllNamesTaken = "every temporary file name tried is taken";

// Writes `data` to `target` through ".<name>.folium-<16 hex>.tmp" in the target's folder
// (the current folder for a bare name): created exclusively at 0600, written, synced,
// given the target's mode (and owner and group where allowed; a new file gets 0666 less
// the umask), then renamed over the target and the folder synced. A symbolic link is
// followed to its final file, which is replaced where it lies, so the link stays; other
// hard links of the old file keep the old contents. PDF data ("%PDF-" and more) for a
// name whose extension is xml in any case is refused with EACCES and `kXmlOverPdf`;
// 16 taken temporary names give EEXIST and `kAllNamesTaken`. On any failure the target
// is untouched and no temporary file is left. `OwnerOnly` writes a file that only its
// user may read (copies of unsaved work): 0600 whatever the old file's mode, owner
// unchanged, and a link at `target` is replaced itself rather than followed. `NewOnly`
// never replaces anything: the file lands at `target` only while nothing is there, down
// to the final rename (one made there meanwhile gives EEXIST and is left alone); on file
// systems without an exclusive rename a hard link stands in for it.
enum class Access : std::uint8_t { AsTarget, OwnerOnly, NewOnly };
std::expected<void, IoError> write_atomically(const std::string& target,
                                              std::span<const std::uint8_t> data,
                                              Access access = Access::AsTarget);
// The same write of a document's bytes as they are held: the system copies a large file's
// shared pages to the new file itself, without reading them through this process.
std::expected<void, IoError> write_atomically(const std::string& target,
                                              const folium_cos::bytes::Storage& data,
                                              Access access = Access::AsTarget);

// True for a path inside the folders where Outlook keeps the attachments it opens.
bool is_mail_temp_copy(std::string_view path);

// The extension as the writer sees it: the text after the last full stop of the file
// name, none when the name starts with its only full stop or is "..".
std::optional<std::string> extension_of(std::string_view path);

namespace detail {
// SipHash-1-3 of `data` under the 128-bit key (k0, k1).
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data);
// The temporary file name for a target file name, a key and an attempt number.
std::string temp_name(std::string_view file_name, std::uint64_t k0, std::uint64_t k1,
                      std::uint64_t attempt);
// Tests only: a fixed key for the calls of this thread (none: random keys again).
void set_thread_key(std::optional<std::array<std::uint64_t, 2>> key);
// Tests only: the failure to inject at a step of this thread's writes ("write", "sync",
// "rename"); answers an error number to fail with, or 0 to go on.
void set_fault(std::function<int(std::string_view step)> fault);
}  // namespace detail

}  // namespace folium_ui::editing
