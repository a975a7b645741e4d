#pragma once
// Signing from the window: the digital IDs the user signs with (their list entries, the
// folder and names of new ID files, the texts the certificate screens share) and the
// digital ID dialog's state; what the family does with them is its class's
// (sign/family.hpp).

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "folium/sign/pkcs12.hpp"
#include "folium/sign/windows.hpp"
#include "folium/sign/x509.hpp"
#include "folium/ui/sign/records.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/i18n/text.hpp"

namespace folium_ui::sign_ui {

// ---- Digital ID entries and files ----

// The list entry of an ID at `path` holding `certificate`: the subject's display name, the
// issuer's common name (else the whole issuer), the subject's e-mail and the expiry date as
// 2030.05.17; never unusable.
DigitalIdEntry entry_for(std::string path, const folium_sign::x509::Certificate& certificate);
// "Digital IDs" beside the crash-recovery folder; none without that folder or its parent.
// Nothing is created.
std::optional<std::filesystem::path> id_dir();
// The same for a given recovery folder.
std::optional<std::filesystem::path> id_dir_for(const std::optional<std::filesystem::path>& recovery);
// A file name's stem made of an ID's name: trimmed, every character that is not a letter,
// a digit, a space or "-" made "_".
std::string file_stem(std::string_view name);

struct FileError {
  std::error_code code;
  std::string text;
};
// Writes a new ID file "<stem>.p12" (else "<stem> 2.p12" ... "<stem> 10000.p12") in `folder`,
// created only where nothing is, readable by its owner alone; nothing is ever replaced and
// a file that could not be written whole is removed.
std::expected<std::filesystem::path, FileError> save_new_id_file(const std::filesystem::path& folder,
                                                                 std::string_view stem,
                                                                 std::span<const std::uint8_t> bytes);
// The certificate store's identity named by a "windows:" reference, or why not.
std::expected<folium_sign::pkcs12::DigitalId, i18n::Text> windows_id(
    std::string_view reference, folium_sign::windows::TokenPassword password = {});
// The bytes of the digital ID file at `path`, or why it could not be read, after its path.
std::expected<std::vector<std::uint8_t>, i18n::Text> read_id_file(const std::string& path);
// `text` without white space (Unicode's) at either end.
std::string trim_text(std::string_view text);
// "0A FF": upper-case pairs joined with single spaces.
std::string hex(std::span<const std::uint8_t> bytes);
// The names of the set key-usage bits 0 to 8, translated, joined with ", "; "None" when none.
std::string key_usage(std::uint16_t bits);

// ---- The digital ID dialog ----

enum class SignStep : std::uint8_t { Choose = 0, Configure = 1, Options = 2 };

// The configure step's form. Its passwords are wiped from memory whenever it is reset or
// goes away.
struct NewIdDraft {
  std::string name, unit, organization, email, country;
  std::string password, confirm;
  std::string file, file_password;
  std::size_t key = 0;
  bool create = true;

  NewIdDraft() = default;
  NewIdDraft(const NewIdDraft&) = default;
  NewIdDraft& operator=(const NewIdDraft&) = default;
  ~NewIdDraft();
  // Every field at its default, the passwords wiped first.
  void reset();
};

// The certify levels, 1 to 3, as the permitted changes they stand for.
std::string_view certify_label(std::uint8_t level);

// The dialog's state, present while the dialog is open.
struct SignDraft {
  std::optional<std::array<double, 4>> placement;
  std::optional<std::size_t> chosen;
  SignGraphic graphic = GraphicName{};
  std::string password, reason, location;
  NewIdDraft new_id;
  std::optional<std::string> field;
  std::optional<i18n::Text> error;
  std::uint32_t page = 0;
  std::optional<fill_sign::Image> image;
  std::optional<std::uint8_t> certify;
  bool show_name = true, show_date = true, show_reason = false, show_location = false,
       show_dn = false, show_labels = true;
  SignStep step = SignStep::Choose;

  SignDraft() = default;
  SignDraft(const SignDraft&) = default;
  SignDraft& operator=(const SignDraft&) = default;
  ~SignDraft();
};

// A step's heading at `y`; gives the y below it.
float title(loom_ui::gui::Ui& ui, float y, std::string_view text);
// The message in red at `y` when there is one; gives the y below it.
float error(loom_ui::gui::Ui& ui, float y, const std::optional<i18n::Text>& message);

// ---- The signing flow ----

// The proposed name of the signed copy of a document named `name`.
std::string signed_name(std::string_view name);

}  // namespace folium_ui::sign_ui
