#pragma once
// Password protection of a document: the settings the "Protect with password" edit
// carries, their validation and permission bits, and the summary of the protection a
// document's store holds now.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "folium/crypt/password.hpp"
#include "folium/engine/edit_error.hpp"

namespace folium_cos::document {
class Document;
}

namespace folium_engine {

// What printing is allowed.
enum class Printing : std::uint8_t { NoPrinting, LowResolution, HighResolution };

// The encryption level. The RC4 levels stay selectable: some files and readers need them.
enum class Compatibility : std::uint8_t { Rc4Bits40, Rc4Bits128, AesBits128, AesBits256 };

// What changes are allowed.
enum class Changes : std::uint8_t {
  NoChanges,
  PageAssembly,
  FormFilling,
  CommentingAndFilling,
  AnyExceptExtraction,
};

// The labels the protection dialog shows for each choice. The RC4 levels keep their
// compatibility labels: the files and readers that need them are named by those.
// The two choices that allow nothing read "None".
std::string_view label(Printing printing);
std::string_view label(Compatibility compatibility);
std::string_view label(Changes changes);

// The object layer's encryption algorithm for a level.
folium_crypt::Algorithm algorithm(Compatibility compatibility);

// The settings of the "Protect with password" edit.
struct Protection {
  std::optional<std::string> open_password;         // needed to open the document
  std::optional<std::string> permissions_password;  // lifts the restrictions
  bool copy = true;                                 // copying of text, images and other content
  bool accessibility = true;                        // text access for screen readers
  bool encrypt_metadata = true;  // false: everything but the metadata is encrypted
  Printing printing = Printing::HighResolution;
  Compatibility compatibility = Compatibility::AesBits256;
  Changes changes = Changes::AnyExceptExtraction;

  // Success, or `EditError::Message` with the first rule the passwords break.
  std::expected<void, EditError> validate() const;
  // The permission bits P to write: 0xFFFFFFFF without a permissions password.
  std::uint32_t permission_bits() const;
  Protection clone() const { return *this; }

  friend bool operator==(const Protection&, const Protection&) = default;
};

// The current protection of a store, as the user interface shows it.
struct SecuritySummary {
  std::string method;             // "AES, 256-bit", "RC4, 40-bit", "Attachments only", ...
  std::uint32_t permissions = 0;  // the handler's P
  bool full_access = false;       // not restricted, and nothing pending
  bool unlocked = false;          // the same as full_access
  bool pending = false;           // set in this session, not yet the file's own protection

  friend bool operator==(const SecuritySummary&, const SecuritySummary&) = default;
};

// The summary of the protection `store` would be written with: the pending protection
// of this session when there is one, else the one the file was opened with. Nothing for
// a store without protection, including one whose protection is being removed.
std::optional<SecuritySummary> security_summary(const folium_cos::document::Document& store);

}  // namespace folium_engine
