// The certificate viewer over certificates made by openssl: the chain column's order and
// indents, the rows of its tabs against what openssl says of the same certificates, where
// trust comes from, and the name an export proposes.

#include <gtest/gtest.h>

#include <algorithm>

#include "folium/sign/x509.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/sign/cert_viewer.hpp"
#include "ui_harness.hpp"

namespace folium_ui::sign_ui {
namespace cert_viewer_test {

namespace x509 = folium_sign::x509;
using folium_testing::run_tool;

// A scratch directory in which each name stands for up to three files: name.key, name.csr and
// name.pem. A request must exist before it is issued, and the issuer's key and certificate must
// exist before it signs. Once a command fails, ok stays false.
struct Made {
  folium_testing::TempDir dir;
  std::string path(const std::string& name) const { return (dir / name).string(); }
  bool ok = true;
  // A failure is recorded and the remaining commands still run, so a test checks ok once after the
  // last of them. The message uses the second argument, which is openssl's subcommand, so argv
  // needs at least two entries.
  void run(const std::vector<std::string>& argv) {
    const auto r = run_tool(argv);
    if (r.exit_code != 0) {
      ok = false;
      ADD_FAILURE() << argv[1] << ": " << r.err;
    }
  }
  // A key and a request for `subject`.
  void request(const std::string& name, const std::string& subject) {
    // -nodes leaves the key unencrypted; otherwise openssl would ask for a passphrase and the test
    // would hang or fail.
    run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", path(name + ".key"), "-out",
         path(name + ".csr"), "-subj", subject});
  }
  // `name`'s request signed by `ca` with the extensions of section `ext` of ext.cnf.
  void issue(const std::string& name, const std::string& ca, const std::string& ext) {
    // The serial number is fixed so that the viewer's row can be compared with a known text,
    // "0A1B", leading zero included.
    std::vector<std::string> argv{"openssl", "x509", "-req", "-in", path(name + ".csr"), "-CA",
                                  path(ca + ".pem"), "-CAkey", path(ca + ".key"), "-days", "365",
                                  "-set_serial", "0x0A1B", "-out", path(name + ".pem")};
    if (!ext.empty())
      for (const std::string& a : {std::string("-extfile"), path("ext.cnf"), std::string("-extensions"), ext})
        argv.push_back(a);
    run(argv);
  }
  // A file that does not load fails the test but still returns an empty certificate, so the caller
  // carries on without reading past an empty list.
  x509::Certificate cert(const std::string& name) const {
    auto loaded = x509::load_certificates(folium_testing::bytes_of(folium_testing::read_file(path(name + ".pem"))));
    EXPECT_TRUE(loaded && loaded->size() == 1u) << name;
    return loaded && !loaded->empty() ? loaded->front() : x509::Certificate{};
  }
  // openssl's fingerprint of `name` with `digest`, its colons as spaces.
  std::string fingerprint(const std::string& name, const std::string& digest) const {
    auto r = run_tool({"openssl", "x509", "-noout", "-fingerprint", "-" + digest, "-in",
                       path(name + ".pem")});
    // Openssl prints a label, "=", and pairs joined by colons, then a line break. Cutting after
    // "=" and trimming the end turns "...=AB:CD\n" into "AB:CD", and the replacement below into
    // "AB CD", the form the viewer uses.
    std::string f = r.out.substr(r.out.find('=') + 1);
    while (!f.empty() && (f.back() == '\n' || f.back() == '\r')) f.pop_back();
    std::ranges::replace(f, ':', ' ');
    return f;
  }
};

// Returns the first row with this label. A missing row is reported by name and gives empty text,
// so it is not mistaken for a row with a wrong value.
std::string value(const std::vector<CertRow>& rows, std::string_view label) {
  for (const auto& [l, v] : rows)
    if (l == label) return v;
  ADD_FAILURE() << "no row " << label;
  return {};
}

TEST(CertificateViewer, RowsSayWhatOpensslMadeAndTrustComesFromAbove) {
  FOLIUM_REQUIRE_TOOL("openssl");
  Made m;
  // The section chosen decides what the viewer can say: "ca" marks an authority and names its
  // uses, "none" has a key usage that allows nothing, and "plain" has neither key usage nor basic
  // constraints.
  folium_testing::write_file(m.dir / "ext.cnf",
                             "[ ca ]\nbasicConstraints = critical, CA:true\nkeyUsage = keyCertSign, cRLSign\n"
                             "[ none ]\nkeyUsage = DER:03:01:00\n"
                             "[ plain ]\nsubjectKeyIdentifier = hash\n");
  m.run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", m.path("root.key"),
         "-out", m.path("root.pem"), "-subj", "/O=Viewer Roots/CN=Viewer Root", "-days", "365"});
  m.request("mid", "/CN=Viewer Intermediate");
  // Has to come before the leaf is issued, since mid.pem and mid.key sign it.
  m.issue("mid", "root", "ca");
  m.request("leaf", "/CN=Test Signer");
  m.issue("leaf", "mid", "plain");
  m.request("empty", "/O=Only Org");
  m.issue("empty", "mid", "none");
  // Issued under its own name by another key: self-issued, not self-signed.
  m.run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", m.path("other.key"),
         "-out", m.path("other.pem"), "-subj", "/CN=Same Name", "-days", "365"});
  m.request("same", "/CN=Same Name");
  // Subject and issuer now read the same while the keys differ, so comparing names alone would
  // wrongly call this certificate self-signed.
  m.issue("same", "other", "plain");
  ASSERT_TRUE(m.ok);
  const auto root = m.cert("root"), mid = m.cert("mid"), leaf = m.cert("leaf");

  // The chain column lists the root first, unindented, and the signer at 24.
  CertViewer viewer{{leaf, mid, root}, 0, 0};
  // The viewer holds the chain from the signer up, so the root is index 2. Each pair is an index
  // and an indent that grows by 12 a level: root 0, intermediate 12, signer 24.
  EXPECT_EQ(chain_rows(viewer), (std::vector<std::pair<std::size_t, float>>{{2, 0.0f}, {1, 12.0f},
                                                                            {0, 24.0f}}));

  struct Case {
    std::string what;
    x509::Certificate cert;
    std::string intended;
    std::string key_usage;
    std::string self_signed;
    std::string constraints;
  };
  // A missing key usage and an empty one must not be confused: the first restricts nothing and
  // reads "Any" and "Not present", the second reads "None" in both rows. Without basic constraints
  // a certificate counts as an end entity.
  const std::vector<Case> cases = {
      {"no key usage", leaf, "Any", "Not present", "No", "End entity"},
      {"an empty key usage", m.cert("empty"), "None", "None", "No", "End entity"},
      {"a self-issued certificate another key signed", m.cert("same"), "Any", "Not present", "No",
       "End entity"},
      {"a root", root, "Any", "Not present", "Yes", "Certificate authority"},
      {"an authority", mid, "Certificate Signing, CRL Signing", "Certificate Signing, CRL Signing",
       "No", "Certificate authority"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto summary = summary_rows(c.cert);
    const auto details = details_rows(c.cert);
    EXPECT_EQ(value(summary, "Intended usage"), c.intended);
    EXPECT_EQ(value(details, "Key usage"), c.key_usage);
    EXPECT_EQ(value(details, "Self-signed"), c.self_signed);
    EXPECT_EQ(value(details, "Basic constraints"), c.constraints);
    EXPECT_EQ(value(details, "Version"), "3");
  }
  const auto details = details_rows(leaf);
  // The expected digests come from openssl reading the same file, so the viewer is not checked
  // against its own arithmetic.
  EXPECT_EQ(value(details, "SHA-1 digest"), m.fingerprint("leaf", "sha1"));
  EXPECT_EQ(value(details, "SHA-256 digest"), m.fingerprint("leaf", "sha256"));
  EXPECT_EQ(value(details, "Serial number"), "0A1B");
  EXPECT_EQ(value(details, "Subject"), "CN=Test Signer");
  EXPECT_EQ(value(summary_rows(leaf), "Issued by"), "CN=Viewer Intermediate");

  // Trust: the certificate itself, one above it, never one below.
  const std::vector<x509::Certificate> only_root{root}, only_leaf{leaf};
  // Index 0, the signer, is selected. The root lies above it, so trust in the root reaches it
  // through the chain, while trust in the signer itself counts directly.
  EXPECT_EQ(trust_state(viewer, only_root), TrustState::ThroughChain);
  EXPECT_EQ(trust_state(viewer, only_leaf), TrustState::Trusted);
  EXPECT_EQ(trust_state(viewer, {}), TrustState::NotTrusted);
  // With the root selected the same two lists swap their answers: the signer is below it and lends
  // it no trust.
  viewer.selected = 2;
  EXPECT_EQ(trust_state(viewer, only_leaf), TrustState::NotTrusted);
  EXPECT_EQ(trust_state(viewer, only_root), TrustState::Trusted);

  EXPECT_EQ(export_name(leaf), "Test Signer.cer");
  // This subject has no common name, so the organization takes its place in the file name.
  EXPECT_EQ(export_name(m.cert("empty")), "Only Org.cer");
}

TEST(CertificateViewer, HexAndKeyUsageTexts) {
  const std::vector<std::uint8_t> bytes{0x0A, 0xFF};
  EXPECT_EQ(hex(bytes), "0A FF");
  // Bit 0 is the first use and bit 1 the second, so 0b11 lists both in bit order.
  EXPECT_EQ(key_usage(0b11), "Digital Signature, Non-Repudiation");
  EXPECT_EQ(key_usage(0), "None");
  EXPECT_EQ(key_usage(1u << 9), "None");  // bits above 8 name nothing
}

TEST(CertificateViewer, TheChainIsDrawnTopFirstAndAClickSelects) {
  FOLIUM_REQUIRE_TOOL("openssl");
  Made m;
  folium_testing::write_file(m.dir / "ext.cnf", "[ ca ]\nbasicConstraints = critical, CA:true\n");
  m.run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", m.path("root.key"),
         "-out", m.path("root.pem"), "-subj", "/CN=Drawn Root", "-days", "365"});
  m.request("leaf", "/CN=Drawn Signer");
  m.issue("leaf", "root", "ca");
  ASSERT_TRUE(m.ok);
  // The signer is selected and the second tab is open at first, so a click that changes the
  // selection but resets the tab would be noticed.
  CertViewer viewer{{m.cert("leaf"), m.cert("root")}, 0, 1};
  Harness h{{760, 700}};
  double now = 0;
  std::optional<CertAction> action;
  const auto draw = [&] {
    // Two frames are drawn so that a queued click is handled and its effect is then on screen.
    for (int i = 0; i < 2; ++i) {
      now += 0.016;
      folium_ui::testing::frame(h, now, [&](Ui& ui) {
        auto [close, a] = cert_viewer(ui, viewer, {}, theme::Tokens::get(ui.ctx()));
        // Only a frame that reports an action stores it; otherwise the second frame's empty answer
        // would wipe out the first one's.
        if (a) action = std::move(a);
      });
    }
  };
  draw();
  const auto root_row = h.ctx().registry().find(Role::Button, "Drawn Root");
  const auto leaf_row = h.ctx().registry().find(Role::Button, "Drawn Signer");
  ASSERT_TRUE(root_row && leaf_row);
  EXPECT_LT(root_row->bounds.y0, leaf_row->bounds.y0);
  EXPECT_FLOAT_EQ(leaf_row->bounds.x0 - root_row->bounds.x0, 12.0f);
  // A click selects and keeps the tab; the Trust tab offers trusting the root.
  h.ctx().registry().queue({root_row->id, ActionKind::Click, {}});
  draw();
  EXPECT_EQ(viewer.selected, 1u);
  EXPECT_EQ(viewer.tab, 1u);
  // Switched on the viewer's state rather than by a click, so this part does not depend on how the
  // tabs are drawn.
  viewer.tab = 2;
  draw();
  auto add = h.ctx().registry().find(Role::Button, "Add to Trusted Certificates");
  ASSERT_TRUE(add);
  h.ctx().registry().queue({add->id, ActionKind::Click, {}});
  draw();
  ASSERT_TRUE(action);
  ASSERT_TRUE(std::holds_alternative<CertAction::Trust>(action->value));
  // The action carries the selected certificate, now the root at index 1, and not the signer that
  // was selected at the start. Comparing the encoded bytes settles that it is the same one.
  EXPECT_EQ(std::get<CertAction::Trust>(action->value).certificate.der, viewer.certs[1].der);
}

}  // namespace cert_viewer_test
}  // namespace folium_ui::sign_ui
