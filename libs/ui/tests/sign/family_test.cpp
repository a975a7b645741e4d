// The signing family built from fake services, with no window and no application: signing
// with a wrong digital-ID password is refused and leaves the document as it was, and its
// commands reach only the services they were given.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fake_services.hpp"
#include "folium/sign/der.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/pkcs12.hpp"
#include "folium/sign/x509.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/sign/family.hpp"
#include "screen_names.hpp"

namespace sign_family_tests {

using folium_sign::x509::Certificate;
using namespace screen_test_names;
using folium_ui::PageTool;
using folium_ui::RightPanel;
using folium_ui::sign_ui::SignFamily;

struct Signer {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  folium_ui::sign_ui::SignState state;
  std::optional<folium_ui::fill_sign::SavedSig> signature;
  folium_ui::fill_sign::PreviewCache preview;
  SignFamily family{services, state, signature, preview};
};

// A PKCS #12 file of a fresh P-256 identity named "Ana" under `password`; its certificate.
Certificate write_id(const std::filesystem::path& path, std::string_view password) {
  auto key = folium_sign::keys::PrivateKey::generate_p256();
  EXPECT_TRUE(key.has_value());
  const std::uint8_t serial[] = {7};
  auto cert = Certificate::self_signed(folium_sign::x509::Name::build("Ana", "", "", "", ""), *key,
                                       folium_sign::der::Time::from_unix(1767571200), 5, serial);
  EXPECT_TRUE(cert.has_value());
  folium_sign::pkcs12::DigitalId id{std::move(*key), *cert, {}, "Ana"};
  auto bytes = folium_sign::pkcs12::write(id, password);
  EXPECT_TRUE(bytes.has_value());
  folium_testing::write_file(path, std::string(bytes->begin(), bytes->end()));
  return *cert;
}

TEST(SignFamily, AWrongPasswordIsRefusedAndTheDocumentStaysAsItWas) {
  Signer s;
  ASSERT_TRUE(s.fake.open_shown(1, 0));
  const folium_engine::DocId doc = *s.fake.active_doc;
  const folium_engine::Document* before = s.fake.document(doc);
  ASSERT_NE(before, nullptr);
  const std::uint64_t generation = before->generation;
  const auto bytes = before->bytes;

  folium_testing::TempDir dir;
  const std::string file = (dir.path() / "ana.p12").string();
  EXPECT_EQ(s.family.add_digital_id(file, write_id(file, "right password")), 0u);
  s.family.start_signing(0, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(s.fake.dialog, DialogId{"Sign"});
  ASSERT_NE(s.family.draft(), nullptr);
  EXPECT_EQ(s.family.draft()->chosen, std::optional<std::size_t>{0});

  s.family.draft()->password = "wrong password";
  const auto refused = s.family.finish_signing();
  ASSERT_FALSE(refused.has_value());
  ASSERT_TRUE(refused.error().has_value());
  EXPECT_EQ(refused.error()->english(), "The password is incorrect.");
  // Nothing was asked, run or changed: no save dialog, no job, the same document.
  EXPECT_TRUE(s.fake.asked.empty());
  EXPECT_FALSE(s.family.signing_running());
  const folium_engine::Document* after = s.fake.document(doc);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->generation, generation);
  EXPECT_EQ(after->bytes, bytes);
  EXPECT_TRUE(s.fake.applied.empty());
}

TEST(SignFamily, CommandsRunOnTheServicesAlone) {
  Signer s;
  EXPECT_TRUE(s.family.run("sign.digital", nullptr));
  EXPECT_EQ(s.fake.page_tool_chosen, PageTool::Sign);
  EXPECT_TRUE(s.family.run("sign.certify", nullptr));
  EXPECT_EQ(s.fake.page_tool_chosen, PageTool::Certify);
  EXPECT_EQ(s.fake.notices,
            std::vector<std::string>(2, "Drag to draw the area where the signature should appear."));
  EXPECT_TRUE(s.family.run("sign.panel", nullptr));
  EXPECT_TRUE(s.family.run("sign.validate", nullptr));
  EXPECT_EQ(s.fake.panels, std::vector<RightPanel>(2, RightPanel::Signatures));
  // An invisible certification opens the dialog on the configure step without an ID.
  EXPECT_TRUE(s.family.run("sign.certify_invisible", nullptr));
  EXPECT_EQ(s.fake.dialog, DialogId{"Sign"});
  ASSERT_NE(s.family.draft(), nullptr);
  EXPECT_EQ(s.family.draft()->certify, std::optional<std::uint8_t>{2});
  EXPECT_EQ(s.family.draft()->step, folium_ui::sign_ui::SignStep::Configure);
  for (std::string_view id : {"sign.fill.text", "print.dialog", ""})
    EXPECT_FALSE(s.family.run(id, nullptr)) << id;
}

}  // namespace sign_family_tests
