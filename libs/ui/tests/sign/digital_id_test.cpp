// The digital IDs and their dialog without a window: list entries made from certificates,
// new ID files that never replace anything, the choose and configure steps driven through
// the registry, IDs imported and created (the created file judged by openssl), the sign
// options step, and what Sign hands to the save dialog.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <filesystem>

#include "../documents/scripted_pickers.hpp"
#include "dialogs/dialog_screen.hpp"
#include "held_jobs.hpp"
#include "i18n_test_support.hpp"
#include "folium/engine/edit.hpp"
#include "folium/platform/loaded_library.hpp"
#include "folium/ui/app/create.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/engine/signature_image.hpp"
#include "folium/sign/der.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/pkcs12.hpp"
#include "folium/sign/windows.hpp"
#include "folium/sign/x509.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/nss_identity.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/sign/sign_ui.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "screen_names.hpp"

namespace digital_id_tests {

using folium_sign::der::Time;
using folium_sign::keys::PrivateKey;
using folium_sign::x509::Certificate;
using folium_sign::x509::Name;
using namespace screen_test_names;
using folium_ui::sign_ui::DigitalIdEntry;
using folium_ui::sign_ui::SignDraft;
using folium_ui::sign_ui::SignStep;
namespace sign_ui = folium_ui::sign_ui;

// 2026-01-05 00:00:00 UTC.
constexpr std::int64_t kStart = 1767571200;

// The certificate is signed by its own fresh key, so subject and issuer are the same name. It runs
// five years from `start`: kStart, 2026-01-05, gives an end of 2031-01-05, the date the entry
// tests read. The checks are EXPECT because gtest's ASSERT compiles only in functions that return
// void.
Certificate certificate(const Name& subject, std::int64_t start = kStart) {
  auto key = PrivateKey::generate_p256();
  EXPECT_TRUE(key.has_value());
  const std::uint8_t serial[] = {1};
  auto cert = Certificate::self_signed(subject, *key, Time::from_unix(start), 5, serial);
  EXPECT_TRUE(cert.has_value());
  return *cert;
}

// A PKCS #12 file of a fresh P-256 identity named `name`.
void write_id_file(const std::filesystem::path& path, std::string_view name, std::string_view password) {
  // A failed ASSERT in this helper returns from the helper alone; the calling test carries on and
  // meets the absent file later.
  auto key = PrivateKey::generate_p256();
  ASSERT_TRUE(key.has_value());
  const std::uint8_t serial[] = {7};
  auto cert = Certificate::self_signed(Name::build(name, "", "", "", ""), *key, Time::from_unix(kStart),
                                       5, serial);
  ASSERT_TRUE(cert.has_value());
  // The key is moved into the ID here, so the certificate has to be signed before this line. The
  // name serves twice, as the certificate's common name and as the ID's own label.
  folium_sign::pkcs12::DigitalId id{std::move(*key), *cert, {}, std::string(name)};
  auto bytes = folium_sign::pkcs12::write(id, password);
  ASSERT_TRUE(bytes.has_value());
  folium_testing::write_file(path, std::string(bytes->begin(), bytes->end()));
}

// The user's data folder pointed at a scratch folder for one test.
struct DataHome {
  folium_testing::TempDir dir;
  // Empty means the variable was not set at all, which the destructor must tell apart from a
  // variable set to an empty string.
  std::optional<std::string> old;
  DataHome() {
    // The value is copied into a string before setenv runs, since the pointer getenv returns may
    // stop being valid once the environment changes.
    if (const char* v = std::getenv("XDG_DATA_HOME")) old = v;
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  }
  // A destructor's body runs before the members are destroyed, so the variable stops pointing at
  // the scratch folder while that folder still exists.
  ~DataHome() {
    if (old)
      ::setenv("XDG_DATA_HOME", old->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
};

// ---- Entries and files ----

TEST(DigitalIdEntries, NamesComeFromTheSubjectAndIssuer) {
  // The expected name falls back in steps: the common name if there is one, then the organization,
  // then the whole subject as text, as in "OU=Sales" for a subject with nothing but a unit.
  struct Case {
    Name subject;
    std::string name, email;
  };
  const Case cases[] = {
      {Name::build("Ana Lima", "Sales", "Example Ltd", "ana@example.com", "br"), "Ana Lima",
       "ana@example.com"},
      {Name::build("", "", "Example Ltd", "", ""), "Example Ltd", ""},
      {Name::build("", "Sales", "", "", ""), "OU=Sales", ""},
  };
  for (const Case& c : cases) {
    // The path is only recorded in the entry. Nothing exists at /ids/a.p12, and the other texts
    // come from the certificate passed in.
    const DigitalIdEntry e = sign_ui::entry_for("/ids/a.p12", certificate(c.subject));
    EXPECT_EQ(e.path, "/ids/a.p12");
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.email, c.email);
    // Self-signed: the issuer is the subject, by its common name or else whole.
    EXPECT_EQ(e.issuer, c.subject.common_name().value_or(c.subject.display()));
    // kStart plus the five years given to self_signed, written as year, month and day with leading
    // zeros.
    EXPECT_EQ(e.expires, "2031.01.05");
    EXPECT_FALSE(e.unusable);
  }
}

// add_digital_id returns the entry's index. A path already listed has its entry overwritten in the
// same slot, so an index held elsewhere, such as the draft's `chosen`, keeps meaning the same ID.
TEST(DigitalIdEntries, TheSamePathIsRefreshedInPlace) {
  auto app = folium_ui::FoliumApp::create();
  EXPECT_EQ(sign_ui::add_digital_id(*app, "a.p12", certificate(Name::build("A", "", "", "", ""))), 0u);
  EXPECT_EQ(sign_ui::add_digital_id(*app, "b.p12", certificate(Name::build("B", "", "", "", ""))), 1u);
  EXPECT_EQ(sign_ui::add_digital_id(*app, "a.p12", certificate(Name::build("A2", "", "", "", ""))), 0u);
  // Paths are compared as typed.
  EXPECT_EQ(sign_ui::add_digital_id(*app, "./a.p12", certificate(Name::build("A3", "", "", "", ""))), 2u);
  const auto& ids = signing_state_of(*app).digital_ids;
  // Four calls leave three entries: the second "a.p12" took slot 0 again, while "./a.p12" counts
  // as another path although it names the same file.
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0].name, "A2");
  EXPECT_EQ(ids[1].name, "B");
}

TEST(DigitalIdEntries, TextsOfStemsBytesAndKeyUsage) {
  const std::pair<std::string_view, std::string_view> stems[] = {
      {"Sales/Work", "Sales_Work"},
      {"  Ana Lima-2  ", "Ana Lima-2"},
      {"Jo\u00e3o.Silva", "Jo\u00e3o_Silva"},
      {"\u6771\u4eac\u0661\u0662", "\u6771\u4eac\u0661\u0662"},
      {"a:b*c?", "a_b_c_"},
  };
  // Outer spaces are trimmed; letters and digits of other scripts, inner spaces and hyphens stay;
  // the other characters in the table become underscores. The slash matters most: "Sales/Work"
  // left as it is would name a file inside a folder called Sales.
  for (const auto& [name, stem] : stems) EXPECT_EQ(sign_ui::file_stem(name), stem) << name;
  // Two upper-case digits for a byte, with a space between bytes and none at the end, so an empty
  // span gives an empty text.
  const std::uint8_t bytes[] = {0x0A, 0xFF};
  EXPECT_EQ(sign_ui::hex(bytes), "0A FF");
  EXPECT_EQ(sign_ui::hex({}), "");
  // The names go from the lowest bit up: 0b11 sets bits 0 and 1 and lists two names joined by a
  // comma, and bit 8 is the last one with a name. Bits beyond it add no text, so a value made of
  // such a bit alone reads like zero.
  const std::pair<std::uint16_t, std::string_view> usages[] = {
      {0, "None"},
      {0b11, "Digital Signature, Non-Repudiation"},
      {1u << 8, "Decipher Only"},
      {1u << 9, "None"},  // above the nine named bits
  };
  for (const auto& [bits, text] : usages) EXPECT_EQ(sign_ui::key_usage(bits), text) << bits;
  // The ID folder is a sibling of the recovery folder: the last part of the path is swapped, so
  // /data/Folium/Recovery leads to /data/Folium/Digital IDs. With no recovery folder, or one
  // without a parent such as the bare "Recovery", there is no place to derive and the result is
  // empty.
  EXPECT_EQ(sign_ui::id_dir_for(std::filesystem::path("/data/Folium/Recovery")),
            std::filesystem::path("/data/Folium/Digital IDs"));
  EXPECT_FALSE(sign_ui::id_dir_for(std::nullopt));
  EXPECT_FALSE(sign_ui::id_dir_for(std::filesystem::path("Recovery")));
}

TEST(DigitalIdFiles, NewFilesNeverReplaceAnything) {
  folium_testing::TempDir dir;
  const std::uint8_t bytes[] = {1, 2, 3};
  // The same folder and stem twice: the first call takes the plain name and the second finds it in
  // use and moves on to a number. Numbering starts at 2, so the plain name counts as the first.
  auto first = sign_ui::save_new_id_file(dir.path(), "Sales", bytes);
  auto second = sign_ui::save_new_id_file(dir.path(), "Sales", bytes);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->filename(), "Sales.p12");
  EXPECT_EQ(second->filename(), "Sales 2.p12");
  EXPECT_EQ(folium_testing::read_file(*first), std::string("\x01\x02\x03"));
  struct stat st{};
  ASSERT_EQ(::stat(first->c_str(), &st), 0);
  // The mask drops the file type from st_mode and keeps the permission bits. The file holds a
  // private key, so only its owner may read or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A folder in the way is passed over too.
  folium_testing::TempDir other;
  std::filesystem::create_directory(other / "Sales.p12");
  auto past = sign_ui::save_new_id_file(other.path(), "Sales", bytes);
  ASSERT_TRUE(past);
  EXPECT_EQ(past->filename(), "Sales 2.p12");
  // Every name taken: nothing is written.
  folium_testing::TempDir full;
  folium_testing::write_file(full / "Sales.p12", "old");
  // "Sales.p12" and the numbers 2 to 10000 make 10000 names in all, which is the whole range that
  // is tried before giving up.
  for (int n = 2; n <= 10000; ++n) folium_testing::write_file(full / ("Sales " + std::to_string(n) + ".p12"), "");
  auto none = sign_ui::save_new_id_file(full.path(), "Sales", bytes);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text, "no free file name for the digital ID");
  EXPECT_EQ(folium_testing::read_file(full / "Sales.p12"), "old");
  // The count is still 10000, so the failed call left no extra file behind, not even a temporary
  // one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(full.path()), {}), 10000);
}

TEST(DigitalIdStore, OfferedOnlyWhereTheUsersDatabaseIs) {
  // The answer is tested only where the NSS library can be loaded; elsewhere the test is skipped
  // and not failed.
  if (folium_platform::loaded_library::open("libnss3.so") == nullptr) GTEST_SKIP() << "no libnss3";
  folium_testing::TempDir home;
  const std::optional<std::string> old =
      std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
  ::setenv("HOME", home.path().c_str(), 1);
  // The three answers are taken while HOME points at the scratch folder and checked only after it
  // has been put back, so the expectations run in the restored environment.
  const bool without = folium_ui::nss_store_present();
  std::filesystem::create_directories(home / ".pki" / "nssdb");
  const bool empty_folder = folium_ui::nss_store_present();
  // cert9.db is the certificate file of an NSS database. An empty file is enough here, so presence
  // is judged by the file being there and not by its content, while the folder alone does not
  // count.
  folium_testing::write_file(home / ".pki" / "nssdb" / "cert9.db", "");
  const bool with = folium_ui::nss_store_present();
  if (old) ::setenv("HOME", old->c_str(), 1);
  EXPECT_FALSE(without);
  EXPECT_FALSE(empty_folder);
  EXPECT_TRUE(with);
}

// ---- The dialog ----

struct SignScreen : folium_ui::testing::DialogScreen {
  // Answers the test has lined up for the file dialogs, to be pushed before the click that opens
  // one. A test that pushes none stands for a user who cancels.
  std::deque<folium_ui::pickers::DialogAnswer> answers;
  // The requests made so far, in order, so a test can check both that a dialog was asked for and
  // what it offered.
  std::vector<folium_ui::pickers::DialogRequest> asked;

  // The callback keeps `this`, so a screen has to stay at one address for as long as its app can
  // ask for a file.
  SignScreen() {
    scripted_pickers::answer_from(
        file_dialogs_of(*app).pickers, answers,
        [this](folium_ui::pickers::AskKind, const folium_ui::pickers::DialogRequest& r) {
          asked.push_back(r);
        });
  }
  // Dereferences the draft without a check, so it may be called only while a signing is being set
  // up. Tests that expect the draft to be gone ask sign_ui::draft for a null pointer instead.
  SignDraft& d() { return *sign_ui::draft(*app); }
  // Replaces the field's whole value through an action on the named field, with no key presses.
  // Tests about the keyboard use type_into or type instead.
  void set(std::string_view field, std::string value) {
    act(Role::TextField, field, ActionKind::SetValue, std::move(value));
  }
  // No error reads as an empty string, so a test can compare against "" without first looking at
  // the optional.
  std::string error() { return d().error ? d().error->shown() : std::string(); }
};

TEST(DigitalIdDialog, OpensOnTheStepItsListCallsFor) {
  struct Case {
    std::vector<DigitalIdEntry> ids;
    std::string_view title;
    bool back, continue_enabled;
    std::optional<std::size_t> chosen;
  };
  // The fields are path, name, issuer, email, expiry and, last, the reason the ID cannot be used.
  // An empty last field marks a usable ID; the text in the next entry is shown to the user as it
  // stands.
  const DigitalIdEntry usable{"a.p12", "Ana", "Ana", "", "2031.01.05", std::nullopt};
  const DigitalIdEntry unusable{"card.p12", "Card", "", "", "", "the smart card isn't available"};
  // An empty list opens the configure step, any other list the choose step. The first usable entry
  // is preselected, so the third case starts at index 1, past the unusable one; with no usable
  // entry nothing is chosen and Continue stays disabled.
  const Case cases[] = {
      {{}, "Configure a Digital ID for Signing", false, false, std::nullopt},
      {{unusable, unusable}, "Sign with a Digital ID", false, false, std::nullopt},
      {{unusable, usable}, "Sign with a Digital ID", false, true, 1},
  };
  for (const Case& c : cases) {
    SignScreen s;
    // The list is filled before the dialog opens, because the opening step and the preselected row
    // are judged from it.
    signing_state_of(*s.app).digital_ids = c.ids;
    sign_ui::start_signing(*s.app, 0, std::nullopt, std::nullopt, std::nullopt);
    s.settle();
    EXPECT_TRUE(s.shows(c.title)) << c.title;
    EXPECT_EQ(s.has(Role::Button, "Back"), c.back);
    EXPECT_EQ(s.d().chosen, c.chosen);
    if (!c.ids.empty()) {
      EXPECT_EQ(!s.node(Role::Button, "Continue").flags.disabled, c.continue_enabled);
      // Rows of IDs that cannot sign take no clicks.
      s.click(Role::CheckBox, "Card");
      EXPECT_EQ(s.d().chosen, c.chosen);
      EXPECT_TRUE(s.shows("the smart card isn't available"));
    }
  }
}

TEST(DigitalIdDialog, TheFormRefusesWhatCannotMakeAnId) {
  struct Case {
    std::string name, password, confirm;
    std::string_view error;
  };
  // The checks run in a fixed order and the first failure is the one shown. The second case is
  // both too short and mismatched and reports the length; a name of spaces counts as no name.
  const Case cases[] = {
      {"   ", "secret1", "secret1", "Enter a name."},
      {"Ana", "12345", "different", "The password must have at least 6 characters."},
      {"Ana", "123456", "123457", "The passwords do not match."},
  };
  for (const Case& c : cases) {
    SignScreen s;
    sign_ui::start_signing(*s.app, 0, std::nullopt, std::nullopt, std::nullopt);
    s.settle();
    s.set("Name", c.name);
    s.set("Password", c.password);
    s.set("Confirm Password", c.confirm);
    s.click(Role::Button, "Save");
    EXPECT_EQ(s.error(), c.error) << c.name;
    EXPECT_TRUE(s.shows(c.error));
    // A refused form keeps what was typed, here even the blank name, so the user corrects it
    // instead of starting over.
    EXPECT_EQ(s.d().new_id.name, c.name);
    EXPECT_TRUE(signing_state_of(*s.app).digital_ids.empty());
  }
  // Six characters of two bytes each are six characters.
  DataHome home;
  // create_digital_id is called straight, with a filled form and no dialog. Its success writes an
  // ID file under the user's data folder, which is why the scratch DataHome is already in place.
  sign_ui::NewIdDraft form;
  form.name = "Ana";
  // Five letters of two bytes each make ten bytes. A count of bytes would let this pass the
  // minimum of six, so the refusal shows that characters are counted.
  form.password = form.confirm = "\u00e9\u00e9\u00e9\u00e9\u00e9";
  auto app = folium_ui::FoliumApp::create();
  EXPECT_EQ(sign_ui::create_digital_id(*app, form).error().english(),
            "The password must have at least 6 characters.");
  form.password = form.confirm = "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9";
  EXPECT_TRUE(sign_ui::create_digital_id(*app, form).has_value());
}

TEST(DigitalIdDialog, AnIdFileIsImportedWithItsPassword) {
  folium_testing::TempDir dir;
  const auto file = (dir / "ana.p12").string();
  write_id_file(file, "Ana Lima", "right-one");
  struct Case {
    std::string path, password;
    std::string error;
  };
  // A wrong password is reported alone, while a file that cannot be read is reported as its path,
  // a colon and the system's reason. With an empty path that leaves a message beginning with the
  // colon.
  const Case cases[] = {
      {file, "wrong-one", "The password is incorrect."},
      {"", "right-one", ": No such file or directory"},
      {(dir / "missing.p12").string(), "x", (dir / "missing.p12").string() + ": No such file or directory"},
      {dir.path().string(), "x", dir.path().string() + ": Is a directory"},
      // A pipe with no writer is refused at once instead of holding the window.
      {(dir / "pipe.p12").string(), "x", (dir / "pipe.p12").string() + ": Invalid argument"},
  };
  // The pipe has to exist before the loop, or its case would report a missing file. An ordinary
  // open for reading waits until somebody opens the pipe for writing, and here nobody does.
  ASSERT_EQ(::mkfifo((dir / "pipe.p12").c_str(), 0600), 0);
  for (const Case& c : cases) {
    SignScreen s;
    sign_ui::start_signing(*s.app, 0, std::nullopt, std::nullopt, std::nullopt);
    s.settle();
    // Turns the form from creating an ID to reading one, and must come before the fields are set:
    // both forms have a field labelled "Password", but they fill different members of the draft,
    // `password` and `file_password`.
    s.click(Role::CheckBox, "Use a Digital ID from a file");
    s.set("File (.p12, .pfx)", c.path);
    s.set("Password", c.password);
    s.click(Role::Button, "Continue");
    EXPECT_EQ(s.error(), c.error);
    EXPECT_EQ(s.d().new_id.file, c.path);
    // A failed import stays on the configure step with its path kept, so another password can be
    // tried at once.
    EXPECT_EQ(s.d().step, SignStep::Configure);
  }
  SignScreen s;
  sign_ui::start_signing(*s.app, 0, std::nullopt, std::nullopt, std::nullopt);
  s.settle();
  s.click(Role::CheckBox, "Use a Digital ID from a file");
  s.set("File (.p12, .pfx)", file);
  s.set("Password", "right-one");
  s.click(Role::Button, "Continue");
  ASSERT_EQ(signing_state_of(*s.app).digital_ids.size(), 1u);
  EXPECT_EQ(signing_state_of(*s.app).digital_ids[0].path, file);
  // A successful import goes back to the choose step with the new entry, index 0 of a list that
  // was empty, already selected.
  EXPECT_EQ(s.d().step, SignStep::Choose);
  EXPECT_EQ(s.d().chosen, 0u);
  // The form starts over, its password gone.
  EXPECT_TRUE(s.d().new_id.create);
  EXPECT_TRUE(s.d().new_id.file_password.empty());
  EXPECT_TRUE(s.has(Role::CheckBox, "Ana Lima"));
}

TEST(DigitalIdDialog, ANewIdIsSavedOpensWithItsPasswordAndNeverReachesTheSettings) {
  FOLIUM_REQUIRE_TOOL("openssl");
  DataHome home;
  SignScreen s;
  sign_ui::start_signing(*s.app, 0, std::nullopt, std::nullopt, std::nullopt);
  s.settle();
  // Spaces around the name are dropped both in the entry and in the file name. The slash survives
  // in the entry, "Sales/Work", and becomes an underscore only in the file name.
  s.set("Name", "  Sales/Work  ");
  s.set("Organization Name", "Example Ltd");
  s.set("Country/Region", "us");
  s.set("Password", "pa55word-xyz");
  s.set("Confirm Password", "pa55word-xyz");
  s.click(Role::Button, "Save");
  ASSERT_EQ(s.error(), "");
  ASSERT_EQ(signing_state_of(*s.app).digital_ids.size(), 1u);
  const DigitalIdEntry e = signing_state_of(*s.app).digital_ids[0];
  const auto folder = home.dir.path() / "Folium" / "Digital IDs";
  EXPECT_EQ(e.path, (folder / "Sales_Work.p12").string());
  EXPECT_EQ(e.name, "Sales/Work");
  struct stat st{};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The scratch data folder started out empty, so saving has made this folder itself, open to its
  // owner alone like the file inside it.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(e.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Five years on from the session's clock.
  const Time now = Time::from_unix(folium_engine::dates::now_secs(s.app->session.clock));
  char expires[16];
  std::snprintf(expires, sizeof expires, "%04u.%02u.%02u", now.year + 5, now.month, now.day);
  EXPECT_EQ(e.expires, expires);
  s.settle();
  EXPECT_TRUE(s.shows("Issued by: Sales/Work, Expires: " + std::string(expires)));
  // openssl opens it with the typed password and reads the country upper-cased.
  const auto info = folium_testing::run_tool({"openssl", "pkcs12", "-in", e.path, "-nokeys", "-passin",
                                              "pass:pa55word-xyz"});
  EXPECT_EQ(info.exit_code, 0) << info.err;
  EXPECT_NE(info.out.find("C = US"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("O = Example Ltd"), std::string::npos) << info.out;
  // The typed passwords went with the form, and the settings hold only the path and names.
  EXPECT_TRUE(s.d().new_id.password.empty());
  EXPECT_TRUE(s.d().new_id.confirm.empty());
  const std::string settings = s.app->persist();
  EXPECT_EQ(settings.find("pa55word-xyz"), std::string::npos);
  // The file name has to be present, which also shows that the search for the password did not
  // pass merely because the settings were empty.
  EXPECT_NE(settings.find("Sales_Work.p12"), std::string::npos);
  // A second ID of the same name gets a file of its own.
  s.click(Role::Button, "Configure New Digital ID");
  s.set("Name", "Sales/Work");
  s.set("Password", "pa55word-xyz");
  s.set("Confirm Password", "pa55word-xyz");
  s.click(Role::Button, "Save");
  // The two entries share a displayed name and differ by path. The stem "Sales_Work" is taken on
  // disk, so the second file gets the number 2 and the list grows instead of refreshing the first
  // entry.
  ASSERT_EQ(signing_state_of(*s.app).digital_ids.size(), 2u);
  EXPECT_EQ(signing_state_of(*s.app).digital_ids[1].path, (folder / "Sales_Work 2.p12").string());
}

// ---- Sign options and the hand-off ----

struct OptionsScreen : SignScreen {
  folium_testing::TempDir dir;
  // Built from `dir`, so it must stay declared after it: members are initialized in the order of
  // their declaration, whatever order a constructor lists.
  std::string id_file = (dir / "ana.p12").string();
  // Opens a document with one usable ID and goes straight to the options step. No placement means
  // an invisible signature, and a placement is the rectangle it is drawn in. No certify value
  // means an ordinary signature; a value is the level of changes still permitted.
  OptionsScreen(std::optional<std::array<double, 4>> placement, std::optional<std::uint8_t> certify,
                const std::string& name = "Contract.pdf") {
    write_id_file(id_file, "Ana Lima", "right-one");
    open(folium_testing::blank_pdf(), name);
    // The entry goes in before start_signing, so it is the preselected one. Setting the step by
    // hand afterwards stands in for the click on Continue.
    signing_state_of(*app).digital_ids.push_back(
        {id_file, "Ana Lima", "Ana Lima", "", "2031.01.05", std::nullopt});
    sign_ui::start_signing(*app, 0, placement, std::nullopt, certify);
    d().step = SignStep::Options;
    settle();
  }
  // Signs with the right password, the copy saved as "Contract_signed.pdf" in the folder;
  // the copy's path.
  std::string sign_to_copy() {
    const std::string out = (dir / "Contract_signed.pdf").string();
    // The answer has to be queued before Sign is clicked, since that click is what asks for the
    // file.
    answers.push_back({folium_ui::pickers::DialogAnswer::State::Paths, {out}});
    set("Digital ID password", "right-one");
    click(Role::Button, "Sign");
    // An answer waits until it is taken here, and only then does the signing begin. The method
    // returns with the job started, so the file may not exist yet when the caller gets its path.
    file_dialogs_of(*app).take_file_dialog_results();
    return out;
  }
};

TEST(SignOptions, TheStepShowsWhatTheSignatureWillBe) {
  // Level 2 of certifying is the one shown as "Form fill-in and digital signatures". The choices
  // about looks, such as "Labels", are left out because an invisible signature has none.
  OptionsScreen invisible(std::nullopt, 2);
  EXPECT_TRUE(invisible.shows("Certify as \"Ana Lima\""));
  EXPECT_TRUE(invisible.shows("The signature will be invisible."));
  EXPECT_FALSE(invisible.has(Role::CheckBox, "Labels"));
  EXPECT_EQ(invisible.node(Role::Button, "Permitted actions after certifying").value,
            "Form fill-in and digital signatures");
  EXPECT_TRUE(invisible.has(Role::Button, "Sign"));

  OptionsScreen visible(std::array<double, 4>{100, 100, 300, 160}, std::nullopt);
  EXPECT_TRUE(visible.shows("Sign as \"Ana Lima\""));
  EXPECT_FALSE(visible.has(Role::Button, "Permitted actions after certifying"));
  for (const char* toggle : {"Name", "Date", "Reason", "Location", "Distinguished name", "Labels"})
    EXPECT_TRUE(visible.has(Role::CheckBox, toggle)) << toggle;
  // Without a saved signature or a picture only the name can be chosen.
  EXPECT_TRUE(visible.node(Role::CheckBox, "Fill & Sign signature").flags.disabled);
  EXPECT_TRUE(visible.node(Role::CheckBox, "Image").flags.disabled);
  visible.click(Role::CheckBox, "Reason");
  EXPECT_TRUE(visible.d().show_reason);
  visible.click(Role::Button, "Back");
  EXPECT_EQ(visible.d().step, SignStep::Choose);
}

TEST(SignOptions, SignChecksTheChoicesBeforeAskingWhereToSave) {
  struct Case {
    std::optional<std::array<double, 4>> placement;
    // The typed signature used for this is three spaces: it counts as saved, yet it has nothing to
    // draw.
    bool fill_sign;  // the FillSign graphic with a blank typed signature saved
    std::string password;
    std::string error;  // empty: the save dialog was asked
  };
  const std::array<double, 4> area{100, 100, 300, 160};
  // The second and third cases differ only in the placement: the same blank signature stops a
  // visible signing and is ignored by an invisible one. A wrong password is found here too, before
  // the user is asked for a place to save.
  const Case cases[] = {
      {std::nullopt, false, "wrong", "The password is incorrect."},
      {area, true, "right-one", "The saved signature has nothing to draw."},
      // Invisible: no graphic is used whatever was chosen.
      {std::nullopt, true, "right-one", ""},
      {area, false, "right-one", ""},
  };
  for (const Case& c : cases) {
    OptionsScreen s(c.placement, std::nullopt);
    if (c.fill_sign) {
      signing_state_of(*s.app).signature = folium_ui::fill_sign::SavedSig(folium_ui::fill_sign::Typed{"   "});
      s.d().graphic = folium_ui::sign_ui::GraphicFillSign{};
    }
    // A reason made only of spaces is no error in any of the cases.
    s.set("Reason", "   ");
    s.set("Digital ID password", c.password);
    s.click(Role::Button, "Sign");
    if (c.error.empty()) {
      // Once the save dialog has been asked for, the draft and the sign dialog are both gone; no
      // answer is queued here, so the test ends at the question.
      EXPECT_FALSE(sign_ui::draft(*s.app));
      EXPECT_FALSE(s.app->dialog);
      ASSERT_EQ(s.asked.size(), 1u);
      EXPECT_EQ(s.asked[0].file_name, "Contract_signed.pdf");
      ASSERT_EQ(s.asked[0].filters.size(), 1u);
      EXPECT_EQ(s.asked[0].filters[0].first, "PDF");
    } else {
      EXPECT_EQ(s.error(), c.error);
      // After a refusal the dialog stays as it was, typed password included, and no file was asked
      // for.
      EXPECT_EQ(s.d().password, c.password);
      EXPECT_TRUE(s.asked.empty());
    }
  }
}

TEST(SignOptions, SignedCopiesAreNamedAfterTheDocument) {
  // The results fit two passes, first over endings of ".pdf" and then over ".PDF". "x.PDF.pdf"
  // loses the lower-case ending, then the upper-case one, and becomes "x". "x.pdf.PDF" has no
  // lower-case ending to lose at first, so only ".PDF" goes and "x.pdf" is left. The mixed case of
  // "Report.Pdf" matches neither.
  const std::pair<std::string_view, std::string_view> names[] = {
      {"Contract.pdf", "Contract_signed.pdf"}, {"A.PDF", "A_signed.pdf"},
      {"x.PDF.pdf", "x_signed.pdf"},          {"x.pdf.PDF", "x.pdf_signed.pdf"},
      {"scan.pdf.pdf", "scan_signed.pdf"},    {"Report.Pdf", "Report.Pdf_signed.pdf"},
      {"", "_signed.pdf"},
  };
  for (const auto& [name, out] : names) EXPECT_EQ(sign_ui::signed_name(name), out) << name;
}

TEST(SignOptions, StartingAgainDropsWhatWasTypedAndClosingWipesIt) {
  OptionsScreen s(std::nullopt, std::nullopt);
  s.set("Reason", "Approval");
  s.set("Digital ID password", "right-one");
  // Starting again replaces the draft as a whole, so the step is back at its start too and has to
  // be set to the options once more below.
  sign_ui::start_signing(*s.app, 0, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_TRUE(s.d().reason.empty());
  EXPECT_TRUE(s.d().password.empty());
  s.d().step = SignStep::Options;
  s.settle();
  s.set("Digital ID password", "right-one");
  s.click(Role::Button, "Cancel");
  EXPECT_FALSE(s.app->dialog);
  EXPECT_FALSE(sign_ui::draft(*s.app));
}

// ---- The signed copy ----

TEST(SigningFlow, TheSignedCopyIsWrittenAdoptedAndJudgedValid) {
  FOLIUM_REQUIRE_TOOL("pdfsig");
  FOLIUM_REQUIRE_TOOL("qpdf");
  struct Case {
    std::optional<std::array<double, 4>> placement;
    std::optional<std::uint8_t> certify;
    const char* reason;
  };
  // The two cases are opposites: an invisible certification with a blank reason, and a visible
  // ordinary signature with a real one. The checks on the bytes below tell them apart.
  const Case cases[] = {
      {std::nullopt, 2, "   "},
      {std::array<double, 4>{100, 100, 300, 160}, std::nullopt, "Approval"},
  };
  for (const Case& c : cases) {
    OptionsScreen s(c.placement, c.certify);
    const std::string out = (s.dir / "Contract_signed.pdf").string();
    s.answers.push_back({folium_ui::pickers::DialogAnswer::State::Paths, {out}});
    s.set("Reason", c.reason);
    s.set("Digital ID password", "right-one");
    // From here on jobs are collected instead of run. This has to be set up before the signing
    // starts, so that the state between start and finish can be looked at without a race.
    folium_ui::testing::HeldJobs held(s.app->jobs);
    s.click(Role::Button, "Sign");
    ASSERT_FALSE(s.app->dialog);
    file_dialogs_of(*s.app).take_file_dialog_results();
    // The signing runs on a job: the frame that answered the dialog did not wait for it.
    ASSERT_TRUE(sign_ui::signing_running(*s.app));
    EXPECT_EQ(held.held(), 1u);
    EXPECT_FALSE(std::filesystem::exists(out));
    // Running the job finishes the work but not the signing: the result waits until poll_signing
    // takes it, which is when the notice, the panel and the open document change.
    held.run_all();
    sign_ui::poll_signing(*s.app);
    EXPECT_FALSE(sign_ui::signing_running(*s.app));
    EXPECT_EQ(s.app->notice.text.value_or(""), "Signed and saved to " + out);
    EXPECT_EQ(dock_of(*s.app).state().right, folium_ui::RightPanel(folium_ui::RightPanel::Signatures));
    const auto& doc = s.doc();
    EXPECT_EQ(doc.name, "Contract_signed.pdf");
    ASSERT_TRUE(doc.editor);
    // The signed copy has taken the document's place with an empty history, so no undo leads from
    // it back to the unsigned pages.
    EXPECT_TRUE(doc.editor->undo.empty());
    EXPECT_TRUE(doc.editor->redo.empty());
    const auto sig = folium_testing::run_tool({"pdfsig", out});
    EXPECT_NE(sig.out.find("Signature is Valid."), std::string::npos) << sig.out << sig.err;
    EXPECT_NE(sig.out.find("Ana Lima"), std::string::npos) << sig.out;
    const auto check = folium_testing::run_tool({"qpdf", "--check", out});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    const std::string bytes = folium_testing::read_file(out);
    // /DocMDP is the PDF entry that marks a certifying signature and /P its permission level, here
    // 2. An ordinary signature must contain neither, hence the comparison with has_value.
    EXPECT_EQ(bytes.find("/DocMDP") != std::string::npos, c.certify.has_value());
    EXPECT_EQ(bytes.find("/P 2") != std::string::npos, c.certify.has_value());
    // This tool is optional: without it only the check of the drawn text is left out, while the
    // tools named at the top are required for the test as a whole.
    if (c.placement && folium_testing::have_tool("mutool")) {
      const auto text = folium_testing::run_tool({"mutool", "draw", "-q", "-F", "txt", "-o", "-", out, "1"});
      EXPECT_NE(text.out.find("Digitally signed by"), std::string::npos) << text.out << text.err;
      EXPECT_NE(text.out.find("Ana Lima"), std::string::npos) << text.out;
    }
    // A reason of spaces is left out.
    EXPECT_EQ(bytes.find("/Reason") != std::string::npos, std::string_view(c.reason) == "Approval");
    // The graphic used becomes the one the next signing starts with.
    EXPECT_TRUE(std::holds_alternative<folium_ui::sign_ui::GraphicName>(signing_state_of(*s.app).graphic));
  }
}

// The signing runs on a job and lands in a later frame: a document edited meanwhile keeps
// its edit (the signed copy holds it as it was and is only written), and a service that
// takes no job (the window closing) writes nothing and says so.
TEST(SigningFlow, TheSigningJobLandsInALaterFrameWithoutUndoingWhatCameMeanwhile) {
  {
    OptionsScreen s(std::nullopt, std::nullopt);
    folium_ui::testing::HeldJobs held(s.app->jobs);
    // With the jobs held back, the call returns while the signing is still pending, so the
    // rotation below is certain to come between its start and its end.
    const std::string out = s.sign_to_copy();
    ASSERT_TRUE(sign_ui::signing_running(*s.app));
    EXPECT_TRUE(s.app->apply_edit(folium_engine::Edit{folium_engine::Edit::RotatePages{{0}, 90}}));
    held.run_all();
    sign_ui::poll_signing(*s.app);
    EXPECT_EQ(s.app->notice.text.value_or(""), "Signed and saved to " + out);
    EXPECT_TRUE(std::filesystem::exists(out));
    // The file is written, but the open document no longer matches what was signed, so it is not
    // replaced and keeps its own name.
    EXPECT_EQ(s.doc().name, "Contract.pdf");
    ASSERT_TRUE(s.doc().editor);
    EXPECT_EQ(s.doc().editor->undo.size(), 1u) << "the rotation stays, undoable";
  }
  {
    OptionsScreen s(std::nullopt, std::nullopt);
    // Replaces the way jobs are started by one that fails each time. The signing must then end at
    // once with a notice instead of counting as running forever.
    s.app->jobs.set_starter([](folium_engine::jobs::Jobs::Task) -> folium_engine::jobs::Started {
      return std::unexpected(folium_engine::jobs::JobsError::no_thread());
    });
    const std::string out = s.sign_to_copy();
    EXPECT_FALSE(sign_ui::signing_running(*s.app));
    EXPECT_EQ(s.app->notice.text.value_or(""),
              "That didn't work: an internal error stopped it (no thread could start).");
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(s.doc().name, "Contract.pdf");
  }
}

// Quitting while a signing runs on the application's own workers: the service ends within
// its deadline, leaves no thread behind, and the frame that looks afterwards ends the run
// either way (signed and adopted when the job had begun, nothing written when it had not).
// A key of the user's NSS database whose token has a password: the signing job asks the
// window's prompt once and waits for it; the right password signs (pdfsig reads the copy), a
// wrong one is refused in the notice and Cancel ends the signing, neither writing the copy.
// The prompt's field is empty again once answered.
TEST(SigningFlowThread, AProtectedTokenAsksForItsPasswordInThePrompt) {
  FOLIUM_REQUIRE_TOOL("openssl");
  FOLIUM_REQUIRE_TOOL("certutil");
  FOLIUM_REQUIRE_TOOL("pk12util");
  folium_testing::TempDir home;
  auto certs = folium_sign::x509::load_certificates(folium_testing::bytes_of(
      folium_testing::locked_nss_identity(home, "Locked Signer", "token-pw-1")));
  ASSERT_TRUE(certs);
  // The entry's path will be this reference made from the certificate, not a file. That is why the
  // test signs without filling in a password on the options step; the question comes later, from
  // the job.
  const std::string reference = folium_sign::windows::reference(certs->front());
  const char* old_home = std::getenv("HOME");
  // Copied before HOME is changed, as the pointer from getenv may not outlive the setenv below.
  // Empty records that HOME was not set, and the end of the test then unsets it again.
  const std::optional<std::string> kept = old_home ? std::optional<std::string>(old_home) : std::nullopt;
  ::setenv("HOME", home.path().c_str(), 1);
  struct Case {
    const char* what;
    std::optional<std::string> typed;  // none: Cancel
    std::string_view notice;           // a part of the notice after the signing
  } cases[] = {
      {"the right password", "token-pw-1", "Signed and saved to "},
      {"a wrong password", "not-it", "password is incorrect"},
      {"cancelled", std::nullopt, "cancelled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SignScreen s;
    const std::string out = (home / "signed.pdf").string();
    // The three cases share one output path. Without this the copy signed by the first would still
    // be there, and the later cases could not show that they wrote nothing.
    std::filesystem::remove(out);
    s.open(folium_testing::blank_pdf(), "Contract.pdf");
    sign_ui::start_signing(*s.app, 0, std::nullopt, std::nullopt, std::nullopt);
    signing_state_of(*s.app).digital_ids.push_back(
        {reference, "Locked Signer", "Locked Signer", "", "", std::nullopt});
    // The entry was added after start_signing, so nothing selected it; the choice and the step are
    // set by hand.
    s.d().chosen = signing_state_of(*s.app).digital_ids.size() - 1;
    s.d().step = SignStep::Options;
    s.settle();
    s.answers.push_back({folium_ui::pickers::DialogAnswer::State::Paths, {out}});
    s.click(Role::Button, "Sign");
    file_dialogs_of(*s.app).take_file_dialog_results();
    ASSERT_TRUE(sign_ui::signing_running(*s.app));
    // The job reaches the key's question on its own thread; frames go on meanwhile.
    for (int frame = 0; frame < 100000 && !sign_ui::token_password_asked(*s.app); ++frame) s.draw();
    // The loop above stops after a fixed number of frames, so a question that never comes fails
    // here instead of hanging the test.
    ASSERT_TRUE(sign_ui::token_password_asked(*s.app));
    s.settle();
    EXPECT_TRUE(s.shows("Password required"));
    if (c.typed) {
      // The text is typed without naming a field, so it goes to whatever has the focus, which has
      // to be the prompt's own field.
      s.type(*c.typed);
      s.h.key(loom_ui::gui::Key::Enter);
    } else {
      s.click(Role::Button, "Cancel");
    }
    s.draw();
    EXPECT_FALSE(sign_ui::token_password_asked(*s.app)) << "asked once";
    EXPECT_TRUE(signing_state_of(*s.app).token_ask->typed.empty()) << "the typed password is wiped";
    // Frames go on being drawn while the job finishes with the answer, and the poll takes the
    // result in one of them. The frame limit turns a stuck job into a failure.
    for (int frame = 0; frame < 100000 && sign_ui::signing_running(*s.app); ++frame) {
      s.draw();
      sign_ui::poll_signing(*s.app);
    }
    ASSERT_FALSE(sign_ui::signing_running(*s.app));
    EXPECT_NE(s.app->notice.text.value_or("").find(c.notice), std::string::npos)
        << s.app->notice.text.value_or("");
    // A cancelled prompt has no typed text, and an empty optional never equals a filled one, so it
    // counts as not signing, just like the wrong password.
    const bool signs = c.typed == std::optional<std::string>("token-pw-1");
    EXPECT_EQ(std::filesystem::exists(out), signs);
    if (signs && folium_testing::have_tool("pdfsig")) {
      // The -nocert option leaves out the validation of the certificate, which this test identity
      // is not meant to pass; the check is about the signature itself.
      const auto said = folium_testing::run_tool({"pdfsig", "-nocert", out});
      EXPECT_NE(said.out.find("Signature is Valid."), std::string::npos) << said.out << said.err;
    }
  }
  if (kept) {
    ::setenv("HOME", kept->c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

TEST(SigningFlowThread, QuittingWhileSigningEndsWithinTheDeadline) {
  OptionsScreen s(std::nullopt, std::nullopt);
  // No jobs are held here, so the signing is on a real worker thread and may or may not have begun
  // when the next lines stop it.
  const std::string out = s.sign_to_copy();
  ASSERT_TRUE(sign_ui::signing_running(*s.app));
  // A true result means the workers ended in time. The poll has to come after it, since it is what
  // turns the stopped job into a finished signing.
  EXPECT_TRUE(s.app->stop_jobs());
  EXPECT_EQ(s.app->jobs.threads_running(), 0u);
  sign_ui::poll_signing(*s.app);
  EXPECT_FALSE(sign_ui::signing_running(*s.app));
  // Either outcome is right, so the test reads which one happened from the disk and then requires
  // the notice and the document's name to agree with it.
  const bool signed_copy = std::filesystem::exists(out);
  EXPECT_EQ(s.app->notice.text.value_or("") == "Signed and saved to " + out, signed_copy);
  EXPECT_EQ(s.doc().name, signed_copy ? "Contract_signed.pdf" : "Contract.pdf");
}

TEST(SigningFlow, ACancelledOrOvertakenSaveDialogWritesNothing) {
  OptionsScreen cancelled(std::nullopt, std::nullopt);
  cancelled.set("Digital ID password", "right-one");
  cancelled.click(Role::Button, "Sign");
  // No answer was queued, so this stands for a cancelled dialog: no notice appears and the
  // document stays as it was.
  file_dialogs_of(*cancelled.app).take_file_dialog_results();
  EXPECT_FALSE(cancelled.app->notice.text);
  EXPECT_EQ(cancelled.doc().name, "Contract.pdf");

  // The document edited while the dialog was open: its answer is waiting when the edit
  // lands.
  OptionsScreen edited(std::nullopt, std::nullopt);
  const std::string out = (edited.dir / "out.pdf").string();
  edited.set("Digital ID password", "right-one");
  edited.answers.push_back({folium_ui::pickers::DialogAnswer::State::Paths, {out}});
  edited.click(Role::Button, "Sign");
  // Here the edit lands before the answer is taken, so no job has started and the signing is
  // called off. An edit made after the job started does not stop the copy from being written.
  EXPECT_TRUE(edited.app->apply_edit(folium_engine::Edit{folium_engine::Edit::RotatePages{{0}, 90}}));
  file_dialogs_of(*edited.app).take_file_dialog_results();
  EXPECT_EQ(edited.app->notice.text.value_or(""),
            "The document changed while you were choosing a file, so nothing was changed.");
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(SigningFlow, APictureBecomesTheGraphicWithoutItsWhiteBackground) {
  OptionsScreen s(std::array<double, 4>{100, 100, 300, 160}, std::nullopt);
  // A white picture with one dark pixel.
  std::vector<std::uint8_t> rgba(4 * 4 * 4, 255);
  // Four bytes to a pixel, red, green, blue and alpha: this blackens the first of the sixteen
  // pixels and leaves its alpha at 255.
  rgba[0] = rgba[1] = rgba[2] = 0;
  auto png = folium_engine::signature_image::encode_rgba_png(rgba, 4, 4);
  ASSERT_TRUE(png);
  const auto file = s.dir / "sig.png";
  folium_testing::write_file(file, std::string(png->begin(), png->end()));
  // The name ends in .png but the content begins as a GIF does, so the refusal below shows that
  // the content decides and not the ending.
  folium_testing::write_file(s.dir / "not.png", "GIF89a");
  sign_ui::use_sign_graphic_image(*s.app, (s.dir / "not.png").string());
  EXPECT_EQ(s.app->notice.text.value_or(""), "Couldn't import the signature image: Choose a PNG or JPEG image.");
  EXPECT_FALSE(s.d().image);
  sign_ui::use_sign_graphic_image(*s.app, file.string());
  ASSERT_TRUE(s.d().image);
  // The draft keeps the picture in two places: `image` holds what was loaded, and `graphic` says
  // what the signature will use. Loading a picture sets both.
  const auto* image = std::get_if<folium_ui::fill_sign::Image>(&s.d().graphic);
  ASSERT_TRUE(image);
  // Index 3 is the alpha of the first pixel, and 4 + 3 = 7 that of the second, which was white and
  // has become fully transparent.
  EXPECT_EQ((*image->image.rgba)[3], 255);    // the dark pixel stays
  EXPECT_EQ((*image->image.rgba)[4 + 3], 0);  // the white ones go
  s.settle();
  EXPECT_FALSE(s.node(Role::CheckBox, "Image").flags.disabled);
  // Switching to the name and back keeps the picture.
  s.click(Role::CheckBox, "Signer's name");
  EXPECT_TRUE(std::holds_alternative<folium_ui::sign_ui::GraphicName>(s.d().graphic));
  s.click(Role::CheckBox, "Image");
  EXPECT_TRUE(std::holds_alternative<folium_ui::fill_sign::Image>(s.d().graphic));
}

// A picture that cannot be opened is told with the system's reason, the notice and the
// reason both in the interface language of the moment it is shown.
TEST(SigningFlow, APictureThatCannotBeOpenedIsToldInTheInterfaceLanguage) {
  OptionsScreen s(std::array<double, 4>{100, 100, 300, 160}, std::nullopt);
  struct Case {
    std::string_view language;
    std::string note;
  };
  const Case cases[] = {
      {"en",
       "Couldn't import the signature image: Couldn't read the signature image: No such file or "
       "directory"},
      {"pt-br",
       "Não foi possível importar a imagem da assinatura: Não foi possível ler a imagem de "
       "assinatura: Arquivo ou pasta inexistente"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language));
    // The language holds for one pass of the loop and must be set before the import, which each
    // pass repeats to get a fresh notice.
    const i18n_test::LanguageScope language(c.language);
    sign_ui::use_sign_graphic_image(*s.app, (s.dir / "missing.png").string());
    EXPECT_EQ(s.app->notice.text.value_or(""), c.note);
    EXPECT_FALSE(s.d().image);
  }
}

// ---- Where signing starts ----

TEST(SigningStarts, CommandsToolAndFieldClickReachTheDialog) {
  struct Case {
    const char* command;
    folium_ui::PageTool tool;  // None: the dialog opens at once
    std::optional<std::uint8_t> certify;
  };
  // A visible signature needs an area first, so its command only arms a page tool and no draft
  // exists yet. The invisible one needs no area and opens the dialog at once. The certify value is
  // compared only in that last case, as the others have no draft to read it from.
  const Case cases[] = {
      {"sign.digital", folium_ui::PageTool::Sign, std::nullopt},
      {"sign.certify", folium_ui::PageTool::Certify, std::nullopt},
      {"sign.certify_invisible", folium_ui::PageTool::None, 2},
  };
  for (const Case& c : cases) {
    SignScreen s;
    s.open(folium_testing::blank_pdf());
    s.command(c.command);
    EXPECT_EQ(tools_of(*s.app).active_page_tool, c.tool) << c.command;
    if (c.tool != folium_ui::PageTool::None) {
      EXPECT_EQ(s.app->notice.text.value_or(""), "Drag to draw the area where the signature should appear.");
      EXPECT_FALSE(sign_ui::draft(*s.app));
    } else {
      ASSERT_TRUE(sign_ui::draft(*s.app)) << c.command;
      EXPECT_EQ(s.app->dialog, Dialog{"Sign"});
      EXPECT_EQ(s.d().certify, c.certify);
      EXPECT_FALSE(s.d().placement);
      EXPECT_FALSE(s.d().field);
    }
  }
  // A click on an unsigned signature field signs that field.
  SignScreen s;
  s.open(folium_testing::blank_pdf());
  auto& view = s.app->tabs[0]->view;
  auto& form = folium_ui::form_view_of(*s.app, view.doc);
  // Stands in for the click: the form records the name of the field, and sign_request turns it
  // into a draft for that field.
  form.sign_request = "Approval";
  folium_ui::forms_ui::sign_request(*s.app, view, form);
  ASSERT_TRUE(sign_ui::draft(*s.app));
  EXPECT_EQ(s.d().field, "Approval");
  EXPECT_FALSE(s.d().certify);
  // The request is used up once handled, so one click leads to one dialog.
  EXPECT_FALSE(form.sign_request);
}

// ---- Keys and file questions ----

TEST(SignOptions, EnterInThePasswordFieldSignsAsTheButtonDoes) {
  struct Case {
    const char* password;
    bool asked;
  };
  const Case cases[] = {{"wrong", false}, {"right-one", true}};
  for (const Case& c : cases) {
    OptionsScreen s(std::nullopt, std::nullopt);
    // Typing into the field gives it the focus, which the Enter key below depends on; setting the
    // value by an action would not show that.
    s.type_into("Digital ID password", c.password);
    s.h.key(loom_ui::gui::Key::Enter);
    s.draw();
    s.draw();
    EXPECT_EQ(s.asked.size(), c.asked ? 1u : 0u) << c.password;
    // The draft goes away exactly when the save dialog was asked for; after the wrong password it
    // is still there, with the error.
    EXPECT_EQ(sign_ui::draft(*s.app) == nullptr, c.asked);
    if (!c.asked) {
      EXPECT_EQ(s.error(), "The password is incorrect.");
    }
  }
}

TEST(DigitalIdDialog, BrowseFillsThePathUnlessTheDialogChanged) {
  struct Case {
    bool reopened;  // the dialog closed and opened again before the answer came
    std::string file;
  };
  const Case cases[] = {{false, "/ids/picked.pfx"}, {true, ""}};
  for (const Case& c : cases) {
    SignScreen s;
    sign_ui::start_signing(*s.app, 0, std::nullopt, std::nullopt, std::nullopt);
    s.settle();
    s.click(Role::CheckBox, "Use a Digital ID from a file");
    // The answer is given at the click but stays untaken until take_file_dialog_results. The
    // second case closes and reopens the dialog within that gap.
    s.answers.push_back({folium_ui::pickers::DialogAnswer::State::Paths, {"/ids/picked.pfx"}});
    s.click(Role::Button, "Browse\u2026");
    ASSERT_EQ(s.asked.size(), 1u);
    ASSERT_EQ(s.asked[0].filters.size(), 1u);
    EXPECT_EQ(s.asked[0].filters[0].first, "Digital ID");
    EXPECT_EQ(s.asked[0].filters[0].second, (std::vector<std::string>{"p12", "pfx"}));
    if (c.reopened) {
      s.app->dialog.reset();
      s.settle();
      sign_ui::start_signing(*s.app, 0, std::nullopt, std::nullopt, std::nullopt);
      // The frame logic counts the dialog gone and back.
      s.app->dialog_host.generation += 2;
      s.settle();
      // Puts the new form on its file side, as the old one was, so that the path stays empty
      // because the dialog changed and not because the form was on its other side.
      s.d().new_id.create = false;
    }
    file_dialogs_of(*s.app).take_file_dialog_results();
    EXPECT_EQ(s.d().new_id.file, c.file);
  }
}

TEST(SignOptions, AChosenPictureIsTakenUnlessTheDialogChanged) {
  for (const bool reopened : {false, true}) {
    OptionsScreen s(std::array<double, 4>{100, 100, 300, 160}, std::nullopt);
    std::vector<std::uint8_t> rgba(4 * 4 * 4, 0);
    // Index 3 is the alpha of the first pixel: one opaque black pixel on an otherwise transparent
    // picture.
    rgba[3] = 255;
    auto png = folium_engine::signature_image::encode_rgba_png(rgba, 4, 4);
    ASSERT_TRUE(png);
    const auto file = (s.dir / "sig.png").string();
    folium_testing::write_file(file, std::string(png->begin(), png->end()));
    s.answers.push_back({folium_ui::pickers::DialogAnswer::State::Paths, {file}});
    s.click(Role::Button, "Choose image\u2026");
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0].filters[0].second, (std::vector<std::string>{"png", "jpg", "jpeg"}));
    if (reopened) {
      // Closed and opened again: the old question's answer has no dialog to go to.
      s.app->dialog.reset();
      s.settle();
      sign_ui::start_signing(*s.app, 0, std::array<double, 4>{100, 100, 300, 160}, std::nullopt,
                             std::nullopt);
      // The frame logic counts the dialog gone and back.
      s.app->dialog_host.generation += 2;
      s.settle();
    }
    file_dialogs_of(*s.app).take_file_dialog_results();
    // For a reopened dialog neither the picture nor the choice of graphic may change, although the
    // answer named a good file.
    EXPECT_EQ(s.d().image.has_value(), !reopened);
    EXPECT_EQ(std::holds_alternative<folium_ui::fill_sign::Image>(s.d().graphic), !reopened);
  }
}

// ---- Store IDs ----

TEST(SignOptions, StoreIdsAreNamedAsSuchAndNeedNoPassword) {
  struct Case {
    DigitalIdEntry entry;
    std::string second_line;  // on the choose step
    std::string_view note;    // on the options step
    std::string error;        // of Sign
  };
  // The start of the path, "keychain:" or "windows:", decides how the ID is described. The second
  // entry has no email, and its line drops the separator along with it. An empty expected error
  // means that the wording is left open, not that signing succeeds.
  const Case cases[] = {
      {{"keychain:abc", "Ana", "CA", "ana@example.com", "2031.01.05", std::nullopt},
       "Keychain  \u00b7  ana@example.com  \u00b7  Issued by: CA, Expires: 2031.01.05",
       "The key is in the macOS Keychain, which may ask to allow Folium to use it.",
       "keychain:abc: Keychain identities are only available on macOS"},
      {{"windows:", "Bea", "CA", "", "2031.01.05", std::nullopt},
       "Windows store  \u00b7  Issued by: CA, Expires: 2031.01.05",
       "The key is in the Windows certificate store, which may ask to allow Folium to use it.", ""},
  };
  for (const Case& c : cases) {
    SignScreen s;
    s.open(folium_testing::blank_pdf());
    // Listed as the signing flow lists the store's identities, after its refresh.
    signing_state_of(*s.app).digital_ids = {c.entry};
    // The draft and the dialog are put in place by hand over the list just set. A new draft stands
    // on the choose step, which the click on Continue below relies on.
    signing_state_of(*s.app).sign_draft.emplace();
    s.d().chosen = 0;
    s.app->dialog = Dialog{"Sign"};
    s.settle();
    EXPECT_TRUE(s.shows(c.second_line)) << c.second_line;
    s.click(Role::Button, "Continue");
    EXPECT_TRUE(s.shows(c.note));
    // The store guards the key itself, so the options step shows its note and offers no field for
    // a password.
    EXPECT_FALSE(s.has(Role::TextField, "Digital ID password"));
    s.click(Role::Button, "Sign");
    if (!c.error.empty()) {
      EXPECT_EQ(s.error(), c.error);
    } else {
      // Whatever the store says, it is said in the dialog.
      EXPECT_FALSE(s.error().empty());
    }
  }
}

}  // namespace digital_id_tests
