// The digital ID dialog: choosing the ID to sign with, adding an ID file or creating a new
// self-signed ID, then the sign options step; with the host's entry for it.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/engine/session.hpp"
#include "folium/sign/key_kinds.hpp"
#include "folium/sign/keys.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/sign/family.hpp"
#include "folium/ui/sign/sign_ui.hpp"
#include "sign/layout.hpp"
#include "loom/ui/gui/context.hpp"
#include "look/gui_names.hpp"
#include "folium/engine/dates.hpp"

namespace folium_ui::sign_ui {

using folium_sign::keys::NEW_KEY_KINDS;

namespace {

using i18n::t;

// Runs the digital ID dialog as a small state machine over one draft kept in the shared state:
// choose an ID, configure a new one, or set the options for signing. Each frame draws the current
// step, and clicks change the step, the chosen index or the error for what follows. A new ID comes
// from an existing file or is created with a fresh key and a self-signed certificate, then joins
// the list and is selected. Closing drops the draft, whose destructors wipe the passwords. Code
// that runs after a picker or an operation fetches the draft anew, as it may be gone by then.
constexpr theme::Color kErrorRed{215, 55, 63, 255};
using layout::kLabelColumn;
constexpr float kRow = 30;

using layout::label;

// A label in the first column and its field's rectangle in the second.
Rect grid_cell(Ui& ui, float y, std::string_view text, float width, const theme::Tokens& tokens) {
  (void)label(ui, ui.rect().x0, y + 6, text, tokens.text);
  const float x = ui.rect().x0 + kLabelColumn;
  return {x, y, x + width, y + 28};
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. An accented
// letter stored as C3 A9 counts once, because A9 masked with C0 gives 80.
std::size_t scalar_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

void SignFamily::ask_for_id_file() {
  pickers::DialogRequest request;
  request.filters = {{std::string(t("Digital ID")), {"p12", "pfx"}}};
  // The generation is noted now because the path arrives through a callback, by which time this
  // dialog may have closed or another may have opened.
  const std::uint64_t generation = dialogs_.generation();
  (void)dialogs_.ask_path(pickers::AskKind::OpenFile, request,
                          [this, generation](std::string path) {
                            if (!still_open(generation)) return;
                            // The draft is looked up again here; a pointer kept from before the
                            // picker could dangle.
                            if (auto* d = draft()) d->new_id.file = std::move(path);
                          });
}

NewIdDraft::~NewIdDraft() {
  widgets::wipe(password);
  widgets::wipe(confirm);
  widgets::wipe(file_password);
}

// The secrets are wiped before the assignment, which would otherwise replace the strings without
// clearing their old contents.
void NewIdDraft::reset() {
  widgets::wipe(password);
  widgets::wipe(confirm);
  widgets::wipe(file_password);
  *this = NewIdDraft{};
}

SignDraft::~SignDraft() { widgets::wipe(password); }

// Level 2 and every value other than 1 and 3 get the default text.
std::string_view certify_label(std::uint8_t level) {
  switch (level) {
    case 1:
      return t("No changes allowed");
    case 3:
      return t("Annotations, form fill-in, and digital signatures");
    default:
      return t("Form fill-in and digital signatures");
  }
}

// Gives null when no signing is under way. The pointer is good only until drop_draft or a new
// draft, so don't keep it across calls that may do either.
SignDraft* SignFamily::draft() {
  auto& d = state_.sign_draft;
  return d ? &*d : nullptr;
}

// Resetting the optional runs the destructors of SignDraft and its NewIdDraft, and these wipe the
// passwords.
void SignFamily::drop_draft() { state_.sign_draft.reset(); }

// Returns the y where the content goes on: past the text, 4 points, the rule of 1 point and 8
// more.
float title(Ui& ui, float y, std::string_view text) {
  const auto tokens = theme::Tokens::get(ui.ctx());
  y = label(ui, ui.rect().x0, y, text, tokens.text, theme::semibold(18)) + 4;
  ui.painter().line({ui.rect().x0, y}, {ui.rect().x1, y}, tokens.border, 1);
  return y + 1 + 8;
}

// With no message, or an empty one, y comes back unchanged, so no gap is left in the layout.
float error(Ui& ui, float y, const std::optional<i18n::Text>& message) {
  if (!message) return y;
  const std::string shown = message->shown();
  if (shown.empty()) return y;
  return label(ui, ui.rect().x0, y, shown, kErrorRed) + 4;
}

// ---- Choose ----

bool SignFamily::choose(Ui& ui, const theme::Tokens& tokens, float& y) {
  // Relies on dialog having checked that a draft exists.
  SignDraft& d = *draft();
  // A copy of the list, so the entries referred to while drawing stay put whatever happens to the
  // state.
  const auto ids = state_.digital_ids;
  y = title(ui, y, t("Sign with a Digital ID"));
  y = label(ui, ui.rect().x0, y, t("Choose the digital ID that you want to use for signing:"),
            tokens.text) + 6;
  y = dialogs::scroll_area(ui, "ids", y, 220, [&](Ui& area, float top) -> float {
    if (ids.empty())
      return label(area, area.rect().x0, top, t("No digital IDs yet."), tokens.text_muted) - top;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const DigitalIdEntry& e = ids[i];
      const bool usable = !e.unusable;
      // Rows are 52 points high: the third, with i = 2, runs from top + 104 to top + 156.
      const Rect row{area.rect().x0, top + 52 * static_cast<float>(i), area.rect().x1,
                     top + 52 * static_cast<float>(i + 1)};
      Ui cell = area.child(static_cast<std::uint64_t>(i + 1), row);
      loom_ui::gui::WidgetFlags flags;
      flags.toggled = flags.selected = d.chosen == i;
      flags.disabled = !usable;
      flags.clickable = true;
      const auto r = cell.interact("id-row", row, Role::CheckBox, e.name, {true, false, false}, flags);
      if (d.chosen == i)
        cell.painter().rect_filled(row, tokens.accent_tint, 6);
      else if (usable && r.hovered)
        cell.painter().rect_filled(row, tokens.hover, 6);
      icons::paint(cell, {row.x0 + 10, row.y0 + 15, row.x0 + 30, row.y0 + 35}, "badge-check", 18,
                   usable ? tokens.accent : tokens.text_muted);
      std::string prefix;
      // The store an ID comes from is told by the prefix of its path; an ordinary file path gets
      // no prefix in the text.
      if (e.path.starts_with("windows:")) prefix = t("Windows store  \u00b7  ");
      if (e.path.starts_with("keychain:")) prefix = t("Keychain  \u00b7  ");
      std::string second = prefix;
      if (!usable) {
        // An unusable ID shows its reason in place of the issuer and expiry.
        second += *e.unusable;
      } else {
        if (!e.email.empty()) second += e.email + "  \u00b7  ";
        second += std::string(t("Issued by: ")) + e.issuer + std::string(t(", Expires: ")) + e.expires;
      }
      const float width = std::max(0.0f, row.width() - 50);
      const auto name_font = theme::semibold(13);
      const auto small = theme::proportional(11.5f);
      const std::string first_line = widgets::elide(cell.ctx(), e.name, name_font, width);
      const std::string second_line = widgets::elide(cell.ctx(), second, small, width);
      theme::paint_text(cell, {row.x0 + 40, row.y0 + 9}, name_font,
                        usable ? tokens.text : tokens.text_muted, first_line);
      theme::paint_text(cell, {row.x0 + 40, row.y0 + 28}, small, tokens.text_muted, second_line);
      // The second line as the registry sees it, for the reader and the tests.
      (void)cell.interact("id-detail", {row.x0 + 40, row.y0 + 28, row.x1, row.y1}, Role::Label,
                          second, {false, false, false});
      // The full text appears on hover only when at least one of the two lines had to be
      // shortened.
      if (first_line != e.name || second_line != second) widgets::hover_text(cell, r, e.name + "\n" + second);
      if (usable && (r.clicked || r.double_clicked)) d.chosen = i;
      // A double click both selects the row and moves on to the options, the same as a click
      // followed by Continue.
      if (usable && r.double_clicked) d.step = SignStep::Options;
    }
    // The scroll area wants the height of the content, not a position; the empty case above
    // subtracts top for the same reason.
    return 52 * static_cast<float>(ids.size());
  });
  y += 10;
  bool close = false;
  if (widgets::pill_button(ui, {ui.rect().x0, y + 1}, t("Configure New Digital ID"), false).clicked) {
    d.step = SignStep::Configure;
    // The error is shared by the steps, so it is cleared on leaving one, or it would show up in
    // the next.
    d.error.reset();
  }
  dialogs::Column col{ui, y};
  // Continue is enabled only once an ID is chosen, so the options step isn't entered from here
  // without one.
  if (auto c = col.buttons({{t("Continue"), true, 8, d.chosen.has_value()}, {t("Cancel"), false}})) {
    if (*c == 0) {
      d.step = SignStep::Options;
      d.error.reset();
    } else {
      close = true;
    }
  }
  y = col.y;
  return close;
}

// ---- Configure ----

bool SignFamily::configure(Ui& ui, const theme::Tokens& tokens, float& y) {
  SignDraft& d = *draft();
  NewIdDraft& f = d.new_id;
  const float x = ui.rect().x0;
  y = title(ui, y, t("Configure a Digital ID for Signing"));
  (void)widgets::radio_value(ui, {x, y}, f.create, false, t("Use a Digital ID from a file"));
  y += 26;
  (void)widgets::radio_value(
      ui, {x, y}, f.create, true,
      t("Create a new Digital ID (self-signed, saved to a password-protected file)"));
  y += 26 + 8;
  bool browse = false;
  if (f.create) {
    const std::pair<std::string_view, std::string*> texts[] = {
        {t("Name"), &f.name},
        {t("Organizational Unit"), &f.unit},
        {t("Organization Name"), &f.organization},
        {t("Email Address"), &f.email}};
    for (const auto& [text, value] : texts) {
      (void)widgets::text_field(ui, grid_cell(ui, y, text, 260, tokens), text, *value, 256);
      y += 28 + 8;
    }
    const std::string_view country = t("Country/Region");
    const Rect country_rect = grid_cell(ui, y, country, 60, tokens);
    (void)widgets::text_field(ui, country_rect, country, f.country, 2);
    // This is only painted as a hint; the country itself stays empty until something is typed.
    if (f.country.empty())
      theme::paint_text(ui, {country_rect.x0 + 8, country_rect.y0 + 7}, theme::proportional(13),
                        tokens.text_faint, "US");
    y += 28 + 8;
    const std::string_view algorithm = t("Key Algorithm");
    const Rect combo_rect = grid_cell(ui, y, algorithm, 260, tokens);
    std::vector<widgets::ComboItem> items;
    for (std::size_t i = 0; i < NEW_KEY_KINDS.size(); ++i)
      items.push_back({std::string(NEW_KEY_KINDS[i].label), i == f.key});
    (void)widgets::combo(ui, {combo_rect.x0, combo_rect.y0}, 260, algorithm,
                         NEW_KEY_KINDS[std::min(f.key, NEW_KEY_KINDS.size() - 1)].label, items,
                         [&f](std::size_t i) {
                           f.key = i;
                           return true;
                         });
    y += 28 + 8;
    const std::string_view password = t("Password");
    (void)widgets::secret_field(ui, grid_cell(ui, y, password, 200, tokens), password, f.password, 256);
    y += 28 + 8;
    const std::string_view confirm = t("Confirm Password");
    (void)widgets::secret_field(ui, grid_cell(ui, y, confirm, 200, tokens), confirm, f.confirm, 256);
    y += 28 + 8;
    y = label(ui, x, y,
              t("Valid for 5 years, for digital signatures. Self-signed IDs are usually not trusted "
                "by others."),
              tokens.text_muted);
  } else {
    const std::string_view file = t("File (.p12, .pfx)");
    const Rect file_rect = grid_cell(ui, y, file, 220, tokens);
    (void)widgets::text_field(ui, file_rect, file, f.file, 4096);
    // The click is only remembered here, and the picker is asked for at the end, once the whole
    // form is drawn.
    browse = widgets::pill_button(ui, {file_rect.x1 + 8, file_rect.y0}, t("Browse\u2026"), false).clicked;
    y += 28 + 8;
    const std::string_view password = t("Password");
    (void)widgets::secret_field(ui, grid_cell(ui, y, password, 200, tokens), password,
                                f.file_password, 256);
    y += 28;
  }
  y += 6;
  y = error(ui, y, d.error);
  // Going back makes sense only when there are IDs to choose from.
  if (!state_.digital_ids.empty() &&
      widgets::pill_button(ui, {x, y + 1}, t("Back"), false).clicked) {
    d.step = SignStep::Choose;
    d.error.reset();
  }
  dialogs::Column col{ui, y};
  const auto c = col.buttons({{f.create ? t("Save") : t("Continue"), true}, {t("Cancel"), false}});
  y = col.y;
  // Index 1 is Cancel, and returning true closes the dialog, which makes body drop the draft.
  if (c == 1u) return true;
  if (c == 0u) {
    // The operation works on a copy taken now; the form keeps what was typed on a failure.
    const NewIdDraft form = f;
    auto made = form.create ? create_digital_id(form) : import_digital_id(form);
    // The draft is fetched again after the operation instead of trusting d and f to be still
    // valid.
    if (SignDraft* now = draft()) {
      if (made) {
        // The result is the index of the new ID, so the list opens with it already selected and
        // Continue enabled.
        now->chosen = *made;
        now->step = SignStep::Choose;
        now->error.reset();
        now->new_id.reset();
      } else {
        now->error = std::move(made.error());
      }
    }
  }
  if (browse) ask_for_id_file();
  return false;
}

// Returns true when the dialog should close, which includes having no draft. In that case bottom
// is not written, so the caller must give it a starting value.
bool SignFamily::dialog(Ui& ui, const theme::Tokens& tokens, float* bottom) {
  SignDraft* d = draft();
  if (d == nullptr) return true;
  float y = ui.rect().y0;
  bool close = false;
  switch (d->step) {
    case SignStep::Choose:
      close = choose(ui, tokens, y);
      break;
    case SignStep::Configure:
      close = configure(ui, tokens, y);
      break;
    // The remaining step is the sign options, drawn by sign_as.
    default:
      close = sign_as(ui, tokens, y);
      break;
  }
  if (bottom != nullptr) *bottom = y;
  return close;
}

// ---- Adding IDs ----

std::expected<std::size_t, i18n::Text> SignFamily::import_digital_id(const NewIdDraft& form) {
  auto bytes = read_id_file(form.file);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto id = folium_sign::pkcs12::open(*bytes, form.file_password);
  if (!id) {
    // A wrong password gets its own message, since the user can correct it in the form; other
    // failures are shown as the library describes them.
    if (id.error().kind() == folium_sign::SignError::Kind::WrongPassword)
      return std::unexpected(i18n::Text("The password is incorrect."));
    return std::unexpected(i18n::Text::of(id.error()));
  }
  // The ID is listed under the path the user gave; nothing is copied to the ID folder here.
  return add_digital_id(form.file, id->certificate);
}

std::expected<std::size_t, i18n::Text> SignFamily::create_digital_id(const NewIdDraft& form) {
  // The trimmed name serves for the check, the stored identity and the file name, so a name of
  // blanks alone is refused.
  const std::string name = trim_text(form.name);
  if (name.empty()) return std::unexpected(i18n::Text("Enter a name."));
  // The length is in characters, not bytes: five accented letters take 10 bytes and are still too
  // short.
  if (scalar_count(form.password) < 6)
    return std::unexpected(i18n::Text("The password must have at least 6 characters."));
  if (form.password != form.confirm)
    return std::unexpected(i18n::Text("The passwords do not match."));
  // The key is generated only after the form's own checks have passed, so a typing mistake costs
  // no work.
  auto key = folium_sign::keys::generate_key(
      NEW_KEY_KINDS[std::min(form.key, NEW_KEY_KINDS.size() - 1)].name);
  if (!key) return std::unexpected(i18n::Text::of(key.error()));
  const std::int64_t now = folium_engine::dates::now_secs(documents_.session().clock);
  const auto subject =
      folium_sign::x509::Name::build(form.name, form.unit, form.organization, form.email, form.country);
  std::uint8_t when[8];
  // The time is laid out with the highest byte first: 0x01020304 becomes 0, 0, 0, 0, 1, 2, 3, 4.
  for (int i = 0; i < 8; ++i) when[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(now) >> (56 - 8 * i));
  const std::span<const std::uint8_t> name_bytes{reinterpret_cast<const std::uint8_t*>(form.name.data()),
                                                 form.name.size()};
  auto digest = folium_sign::keys::digest(folium_sign::keys::DigestAlg::Sha256,
                                          {name_bytes, std::span<const std::uint8_t>(when)});
  if (!digest) return std::unexpected(i18n::Text::of(digest.error()));
  // The serial number is the first 8 bytes of a digest over the name and the time in seconds, so
  // it depends on both.
  const std::vector<std::uint8_t> serial(digest->begin(), digest->begin() + 8);
  // The 5 is the validity in years that the form announces.
  auto certificate = folium_sign::x509::Certificate::self_signed(
      subject, *key, folium_sign::der::Time::from_unix(now), 5, serial);
  if (!certificate) return std::unexpected(i18n::Text::of(certificate.error()));
  // The key can be moved only now, after the certificate was signed with it. The certificate is
  // copied, since the last line still needs it.
  folium_sign::pkcs12::DigitalId identity{std::move(*key), *certificate, {}, name};
  auto file = folium_sign::pkcs12::write(identity, form.password);
  if (!file) return std::unexpected(i18n::Text::of(file.error()));
  const auto folder = id_dir();
  if (!folder) return std::unexpected(i18n::Text("There is no folder to save the digital ID in."));
  std::error_code ec;
  // With an error code passed in, failure doesn't throw and reaches the form as a translated
  // message instead.
  std::filesystem::create_directories(*folder, ec);
  if (ec) return std::unexpected(i18n::Text::already_translated(i18n::system_reason(ec.value(), ec.message())));
  // The folder holds keys: its owner's alone.
  std::filesystem::permissions(*folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  // The file is written before the ID is added, so an ID whose file could not be saved never
  // enters the list.
  auto path = save_new_id_file(*folder, file_stem(name), *file);
  if (!path)
    return std::unexpected(
        i18n::Text::already_translated(i18n::system_reason(path.error().code.value(), path.error().text)));
  return add_digital_id(path->string(), *certificate);
}

float SignFamily::body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  // Starting at the top of the area gives a height of 0 when dialog returns without drawing.
  float bottom = ui.rect().y0;
  if (dialog(ui, tokens, &bottom)) {
    drop_draft();
    outcome.close = true;
  }
  return bottom - ui.rect().y0;
}

}  // namespace folium_ui::sign_ui

namespace folium_ui::sign_ui {

void SignFamily::bind_dialogs(dialogs::DialogBindings& bindings) {
  // Both names must be the same as those given to the dialog registry, or the drawing and the
  // registered dialog won't meet.
  bindings.bind("Sign", dialogs::drawn_by(*this, &SignFamily::body));
  bindings.bind("CertificateViewer", dialogs::drawn_by(*this, &SignFamily::viewer_body));
}

}  // namespace folium_ui::sign_ui

namespace folium_ui::dialogs {

void register_digital_id_dialogs(DialogRegistry& r) { r.add("Sign", bound()); }

}  // namespace folium_ui::dialogs
