#pragma once
// Safety checks on the addresses and linked files a document asks the viewer to open.
// Before a web or mail address goes to the system (always after the user confirms), these
// decide whether it may be opened at all and what host the confirmation shows; links to
// another PDF on disk are resolved and read under their own rules (local PDF files only,
// at most 1 GiB). Plain functions without state.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folium_engine::links {

// The longest address accepted, in characters.
inline constexpr std::size_t kMaxAddressChars = 2048;
// The longest file specification accepted, in bytes.
inline constexpr std::size_t kMaxFileSpecBytes = 4096;
// The largest linked document read.
inline constexpr std::uint64_t kMaxLinkedFileBytes = 1073741824;
// Layers of percent-encoding looked through in mail parameters.
inline constexpr int kMailDecodeLayers = 8;

// Why an address is refused.
struct BlockedLink {
  enum class Kind : std::uint8_t {
    Empty,
    TooLong,  // `count` characters
    Hidden,
    Incomplete,
    Scheme,  // `scheme` in lower case
    MailAttachment,
    MailEncoded,
  };
  Kind kind = Kind::Empty;
  std::size_t count = 0;
  std::string scheme;

  // The text form ("the address is empty"); the UI puts it into its own sentence.
  std::string message() const;
  bool operator==(const BlockedLink&) const = default;
};

// Why a link to another document cannot be followed.
struct RemoteDocumentPathError {
  enum class Kind : std::uint8_t {
    Empty,
    TooLong,
    Hidden,
    NotLocal,
    NeedsSource,
    NotPdf,
    NotRegular,
    TooLarge,
    Unreadable,  // `system_text` holds the system's error text, `system_code` its number
  };
  Kind kind = Kind::Empty;
  std::string system_text;
  int system_code = 0;

  std::string message() const;
  bool operator==(const RemoteDocumentPathError&) const = default;
};

// The host a confirmation shows: always the ASCII form the URL parser writes
// (internationalised labels stay "xn--"); `international` when some label is "xn--",
// `mixed` when the host may imitate another name.
struct LinkHost {
  std::string host;
  bool international = false;
  bool mixed = false;
  bool operator==(const LinkHost&) const = default;
};

// One writing system of a character: a Unicode script (ICU's UScriptCode value), or one of
// the combined writings of Japanese, Korean and Chinese.
struct Writing {
  enum class Kind : std::uint8_t { Script, Japanese, Korean, Chinese };
  Kind kind = Kind::Script;
  std::int32_t script = 0;  // only for Script
  auto operator<=>(const Writing&) const = default;
};

// The address to open (the trimmed text), or why it may not be opened. Only complete http,
// https and mailto addresses of at most 2048 characters without hidden characters pass.
std::expected<std::string, BlockedLink> document_url(std::string_view address);

// The host to show for an http(s) address; none when the address has no host the URL
// parser accepts.
std::optional<LinkHost> display_host(std::string_view address);

// The authority of an http(s) address (what follows "//" up to "/", "?", "#" or "\").
std::optional<std::string_view> authority(std::string_view address);

// The host part of the authority: without user information and port; an IPv6 literal
// with its brackets. None when empty.
std::optional<std::string_view> host(std::string_view address);

// Whether a character can hide or disguise text: controls, white space other than the
// space, and invisible format characters.
bool hides_text(char32_t c);

// The writing systems of a character; none for characters of no particular script
// (digits, hyphen, punctuation).
std::optional<std::vector<Writing>> writing_systems(char32_t c);

// Mail parameters (the text after "mailto:"), looked at through up to eight layers of
// percent-encoding; `check_mail_layer` looks at one layer.
std::optional<BlockedLink> check_mail_parameters(std::string_view parameters);
std::optional<BlockedLink> check_mail_layer(std::string_view layer);

// The path a link's file specification names: absolute paths as they stand, relative ones
// joined to the folder of the document holding the link (`source`). Only local paths.
std::expected<std::filesystem::path, RemoteDocumentPathError> resolve_remote_document_path(
    const std::optional<std::filesystem::path>& source, std::string_view spec);

// The bytes of a linked document: a regular .pdf file (never through a symbolic link) of at
// most 1 GiB. The file is opened once and checked through that descriptor, so it cannot be
// swapped between the check and the read.
std::expected<std::vector<std::uint8_t>, RemoteDocumentPathError> read_remote_document(
    const std::filesystem::path& path);

// Commands a link may run: none; links never run commands.
std::optional<std::string> for_command(std::string_view name);

}  // namespace folium_engine::links
