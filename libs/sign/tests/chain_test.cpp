// Certificate checks and chains: chains that openssl issues, linked as openssl verify links
// them, with the sentences that say why an issuer was refused; and the detail sentences.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "folium/sign/pdf.hpp"
#include "folium/sign/x509.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace der = folium_sign::der;
namespace pdf = folium_sign::pdf;
namespace x509 = folium_sign::x509;
using folium_testing::run_tool;

// Has the openssl command issue certificates into a scratch folder, builds chains from them with
// x509::build_chain_noted, and compares the names, the note and the verdict of openssl verify.
// Issued keeps the loaded certificates and their key files by name, so an issuer has to be issued
// before anything it signs. The sentences here are templates that filled() completes for the
// expected notes. The later tests need no tool: they set certificate fields by hand, fill and
// translate Detail texts, and look at a new SignatureInfo.
constexpr std::string_view kNotCa =
    "The certificate of {} is not a CA certificate that may issue certificates, so it is not "
    "used to vouch for {}.";
constexpr std::string_view kPathLength =
    "The certificate of {} does not allow this many CA certificates below it (path length), so "
    "it is not used to vouch for {}.";
constexpr std::string_view kTime =
    "The certificate of {} was not valid at the time of signing, so it is not used to vouch for "
    "{}.";

// Certificates issued by openssl in a scratch folder, by name.
class Issued {
 public:
  // A certificate of `name` (also its CN) issued by `issuer` ("" for self-signed), with the
  // extension lines given; no lines at all give a v1 certificate.
  bool issue(const std::string& name, const std::string& issuer, const std::string& extensions,
             const std::string& key_of = "", std::string cn = "") {
    // key_of names the key file, and the CN follows it unless `cn` is given. So issue("x0", "",
    // ..., "X") makes a certificate filed as x0 with subject CN=X and key X.key.
    if (cn.empty()) cn = key_of.empty() ? name : key_of;
    const std::string key = path((key_of.empty() ? name : key_of) + ".key");
    // An existing key is used again. That is how several certificates come to share one key, which
    // the cross-signing and same-subject cases depend on.
    if (!std::filesystem::exists(key) &&
        run_tool({"openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
                  "-out", key})
                .exit_code != 0)
      return false;
    const std::string csr = path(name + ".csr");
    if (run_tool({"openssl", "req", "-new", "-key", key, "-subj", "/CN=" + cn,
                  "-out", csr})
            .exit_code != 0)
      return false;
    // The serial goes up before use, so the first certificate gets 101 and no two from one Issued
    // share a serial. Validity starts now and lasts 30 days.
    std::vector<std::string> argv = {"openssl", "x509", "-req", "-in", csr, "-days", "30",
                                     "-set_serial", std::to_string(++serial_), "-out",
                                     path(name + ".pem")};
    if (issuer.empty()) {
      argv.insert(argv.end(), {"-key", key});
    } else {
      // The issuer's key file is looked up because its name can differ from the certificate's, as
      // with y0 and Y.key. An issuer that hasn't been issued makes at() throw.
      argv.insert(argv.end(), {"-CA", path(issuer + ".pem"), "-CAkey", path(issuers_.at(issuer))});
    }
    // The lines stand in the file's unnamed section, which openssl reads when no section is named.
    if (!extensions.empty()) {
      folium_testing::write_file(dir_ / (name + ".ext"), extensions);
      argv.insert(argv.end(), {"-extfile", path(name + ".ext")});
    }
    auto r = run_tool(argv);
    if (r.exit_code != 0) return false;
    // Recorded after openssl has succeeded, so a failed issue can't be named as an issuer later.
    issuers_[name] = (key_of.empty() ? name : key_of) + ".key";
    auto loaded = x509::load_certificates(
        folium_testing::bytes_of(folium_testing::read_file(dir_ / (name + ".pem"))));
    if (!loaded) return false;
    certs_[name] = loaded->front();
    return true;
  }
  // Throws std::out_of_range for a name that was not issued, so tests assert on issue() first.
  const x509::Certificate& operator[](const std::string& name) const { return certs_.at(name); }
  std::string path(const std::string& file) const { return (dir_ / file).string(); }

  // Whether openssl verify accepts `leaf` with `root` trusted and the others untrusted.
  bool openssl_accepts(const std::string& leaf, const std::string& root,
                       const std::vector<std::string>& untrusted) const {
    // PEM blocks can simply be joined into one bundle. The file is written anew on each call, so
    // nothing stays from an earlier case.
    std::string bundle;
    for (const auto& u : untrusted) bundle += folium_testing::read_file(dir_ / (u + ".pem"));
    folium_testing::write_file(dir_ / "untrusted.pem", bundle);
    std::vector<std::string> argv = {"openssl", "verify", "-CAfile", path(root + ".pem")};
    // The option is left out for an empty list, as when a root is checked against itself.
    if (!untrusted.empty()) argv.insert(argv.end(), {"-untrusted", path("untrusted.pem")});
    argv.push_back(path(leaf + ".pem"));
    return run_tool(argv).exit_code == 0;
  }

 private:
  folium_testing::TempDir dir_;
  std::map<std::string, x509::Certificate> certs_;
  // From a certificate's name to the file name of its key, relative to dir_.
  std::map<std::string, std::string> issuers_;
  int serial_ = 100;
};

// Extension lines in openssl's configuration syntax, one per line.
constexpr std::string_view kCa = "basicConstraints=critical,CA:TRUE\nkeyUsage=keyCertSign,cRLSign\n";
constexpr std::string_view kLeaf = "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n";

// A root, an intermediate under it and a signer under that.
bool issue_signer_chain(Issued& c) {
  // The order matters, and && stops at the first failure: each certificate is signed with the one
  // before it.
  return c.issue("root", "", std::string(kCa)) && c.issue("inter", "root", std::string(kCa)) &&
         c.issue("signer", "inter", std::string(kLeaf));
}

std::vector<std::string> names(const x509::Chain& chain) {
  std::vector<std::string> out;
  for (const auto* c : chain.certificates) out.push_back(c->display_name());
  return out;
}

std::optional<std::string> note(const x509::Chain& chain) {
  if (!chain.note) return std::nullopt;
  return chain.note->text;
}

// The slots are filled from left to right, `a` being the refused issuer and `b` the certificate it
// would have vouched for.
std::string filled(std::string_view t, const std::string& a, const std::string& b) {
  return pdf::Detail::of(t, pdf::Detail::Two{a, b}).text;
}

TEST(Chains, LinkedAsOpensslLinksThem) {
  FOLIUM_REQUIRE_TOOL("openssl");
  Issued c;
  ASSERT_TRUE(issue_signer_chain(c));
  // This certificate has an extension, so it is v3, but no basicConstraints: it may not issue. The
  // v1 root below has no extensions at all and is still accepted as an issuer.
  ASSERT_TRUE(c.issue("bare", "root", "subjectKeyIdentifier=hash\n"));
  ASSERT_TRUE(c.issue("under-bare", "bare", std::string(kLeaf)));
  ASSERT_TRUE(c.issue("v1root", "", ""));
  ASSERT_TRUE(c.issue("under-v1", "v1root", std::string(kLeaf)));
  // pathlen counts the CA certificates allowed between this one and the leaf. With 0, mid0 is
  // already one too many; len1 allows exactly the one that mid1 is.
  ASSERT_TRUE(c.issue("len0", "root", "basicConstraints=critical,CA:TRUE,pathlen:0\n"));
  ASSERT_TRUE(c.issue("mid0", "len0", std::string(kCa)));
  ASSERT_TRUE(c.issue("leaf0", "mid0", std::string(kLeaf)));
  ASSERT_TRUE(c.issue("len1", "root", "basicConstraints=critical,CA:TRUE,pathlen:1\n"));
  ASSERT_TRUE(c.issue("mid1", "len1", std::string(kCa)));
  ASSERT_TRUE(c.issue("leaf1", "mid1", std::string(kLeaf)));
  // X.509 encodes version v1 as 0.
  EXPECT_EQ(c["v1root"].version, 0u);
  EXPECT_TRUE(c["root"].is_self_signed());
  EXPECT_FALSE(c["inter"].is_self_signed());
  EXPECT_TRUE(c["signer"].signed_by(c["inter"]));
  EXPECT_FALSE(c["signer"].signed_by(c["root"]));

  // The pool is what the chain builder may choose from; it holds the root too, without marking it
  // as trusted.
  struct Case {
    std::string signer;
    std::vector<std::string> pool;
    std::string root;  // the trusted certificate for openssl
    std::vector<std::string> chain;
    std::optional<std::string> note;
  };
  // A refused issuer ends the chain at the certificate it would have vouched for, and the note
  // names both. For leaf0, mid0 is accepted, then len0 is refused because mid0 is a CA below it:
  // the chain is leaf0, mid0 and the note speaks of len0 and mid0.
  const std::vector<Case> cases = {
      {"root", {"root"}, "root", {"root"}, std::nullopt},
      {"signer", {"root", "inter"}, "root", {"signer", "inter", "root"}, std::nullopt},
      {"under-bare", {"bare", "root"}, "root", {"under-bare"}, filled(kNotCa, "bare", "under-bare")},
      {"under-v1", {"v1root"}, "v1root", {"under-v1", "v1root"}, std::nullopt},
      {"leaf0", {"mid0", "len0", "root"}, "root", {"leaf0", "mid0"},
       filled(kPathLength, "len0", "mid0")},
      {"leaf1", {"mid1", "len1", "root"}, "root", {"leaf1", "mid1", "len1", "root"}, std::nullopt},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.signer);
    std::vector<x509::Certificate> pool;
    std::vector<std::string> untrusted;
    for (const auto& p : k.pool) {
      pool.push_back(c[p]);
      // openssl gets the root through -CAfile, so it must stay out of the untrusted bundle, or the
      // two roles would mix.
      if (p != k.root) untrusted.push_back(p);
    }
    const auto chain = x509::build_chain_noted(c[k.signer], pool, std::nullopt);
    EXPECT_EQ(names(chain), k.chain);
    EXPECT_EQ(note(chain), k.note);
    // Our chain reaches the trusted root exactly when openssl verify accepts.
    const bool reaches = chain.certificates.back()->der == c[k.root].der;
    // The last certificate is compared by its DER bytes, since different certificates can share a
    // name.
    EXPECT_EQ(reaches, c.openssl_accepts(k.signer, k.root, untrusted));
  }

  // A time before the issuer's validity refuses it; none given, validity is not asked.
  const std::vector<x509::Certificate> pool = {c["root"], c["inter"]};
  // The certificates were issued moments ago, so the year 2000 lies before their validity and
  // inter is refused at the first link.
  const auto early = x509::build_chain_noted(c["signer"], pool, der::Time{2000, 1, 1, 0, 0, 0});
  EXPECT_EQ(names(early), std::vector<std::string>{"signer"});
  EXPECT_EQ(note(early), filled(kTime, "inter", "signer"));

  // A candidate that does not verify is passed over without a note for the next one; one
  // refused before an accepted one leaves no note.
  ASSERT_TRUE(c.issue("inter-other-key", "root", std::string(kCa), "other", "inter"));
  // This one has inter's subject and key, so it does verify the signer's signature and is refused
  // only as no CA. inter-other-key has the subject but another key, so its signature check fails.
  ASSERT_TRUE(c.issue("inter-no-ca", "root", "subjectKeyIdentifier=hash\n", "inter"));
  const std::vector<x509::Certificate> same_subject = {c["inter-other-key"], c["inter-no-ca"],
                                                        c["root"], c["inter"]};
  // Both unusable candidates stand before the real inter in the pool, so the builder has to go on
  // past each of them.
  const auto other = x509::build_chain_noted(c["signer"], same_subject, std::nullopt);
  EXPECT_EQ(names(other), (std::vector<std::string>{"signer", "inter", "root"}));
  EXPECT_EQ(note(other), std::nullopt);
}

TEST(Chains, CrossSignedPairsStayWithinTen) {
  FOLIUM_REQUIRE_TOOL("openssl");
  Issued c;
  ASSERT_TRUE(c.issue("x0", "", std::string(kCa), "X"));
  ASSERT_TRUE(c.issue("y0", "", std::string(kCa), "Y"));
  std::vector<x509::Certificate> pool;
  // Certificates of X are signed by Y and those of Y by X, so an issuer can be found again and
  // again. The self-signed x0 and y0 stay out of the pool, so no root ends the walk.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(c.issue("x-by-y" + std::to_string(i), "y0", std::string(kCa), "X"));
    ASSERT_TRUE(c.issue("y-by-x" + std::to_string(i), "x0", std::string(kCa), "Y"));
    pool.push_back(c["x-by-y" + std::to_string(i)]);
    pool.push_back(c["y-by-x" + std::to_string(i)]);
  }
  ASSERT_TRUE(c.issue("leaf", "x0", std::string(kLeaf)));
  const auto chain = x509::build_chain_noted(c["leaf"], pool, std::nullopt);
  // The leaf and nine issuers. The twelve certificates in the pool could carry the chain further,
  // so it is the limit that stops it, and that leaves no note.
  EXPECT_EQ(chain.certificates.size(), 10u);
  EXPECT_EQ(chain.note, std::nullopt);
}

TEST(Chains, ALargePoolCostsOneCheckPerCandidateAndLink) {
  FOLIUM_REQUIRE_TOOL("openssl");
  Issued c;
  ASSERT_TRUE(issue_signer_chain(c));
  // Decoys naming the signer's issuer but holding another key: each must be tried and refused.
  ASSERT_TRUE(c.issue("decoy", "root", std::string(kCa), "other", "inter"));
  // 998 copies of the decoy come before the two real issuers, which puts the signer's true issuer
  // at the 999th place.
  std::vector<x509::Certificate> pool(998, c["decoy"]);
  pool.push_back(c["inter"]);
  pool.push_back(c["root"]);
  ASSERT_EQ(pool.size(), 1000u);
  const std::uint64_t before = x509::chain_verifications();
  const auto chain = x509::build_chain_noted(c["signer"], pool, std::nullopt);
  const std::uint64_t checks = x509::chain_verifications() - before;
  EXPECT_EQ(names(chain), (std::vector<std::string>{"signer", "inter", "root"}));
  // Three certificates make two links, so at most 1000 x 2 = 2000 checks are allowed. Checking
  // candidates again within a link would go over this bound.
  EXPECT_LE(checks, pool.size() * (chain.certificates.size() - 1));
  EXPECT_GE(checks, 999u);  // every decoy and the real issuer were asked
}

TEST(Certificates, ValidityAndSigningProblems) {
  x509::Certificate cert;
  cert.not_before = {2024, 1, 1, 0, 0, 0};
  cert.not_after = {2025, 1, 1, 0, 0, 0};
  // Both ends of the validity are inclusive; one second outside either of them is refused.
  EXPECT_TRUE(cert.valid_at({2024, 1, 1, 0, 0, 0}));
  EXPECT_TRUE(cert.valid_at({2025, 1, 1, 0, 0, 0}));
  EXPECT_FALSE(cert.valid_at({2023, 12, 31, 23, 59, 59}));
  EXPECT_FALSE(cert.valid_at({2025, 1, 1, 0, 0, 1}));

  const std::string ku =
      "The signer's certificate does not allow digital signatures (its key usage has neither "
      "digital signature nor non-repudiation).";
  const std::string eku =
      "The signer's certificate is not issued for signing documents (its extended key usage has "
      "no document-signing purpose).";
  struct Case {
    // An absent extension and an empty one are different cases: no extended key usage allows
    // signing, while an empty list of purposes refuses it.
    std::optional<std::uint16_t> key_usage;
    std::optional<std::vector<std::string>> eku;
    std::vector<std::string> critical;
    std::optional<std::string> problem;
  };
  // The mask has digital signature at 0x0001 and non-repudiation at 0x0002, so 0x0002 alone is
  // enough and 0x0004 alone is not. Of the purposes, code signing (ending in 3.3) is accepted and
  // TLS server authentication (3.1) is refused. Unknown critical extensions are listed in one
  // sentence, joined by commas.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, {}, std::nullopt},
      {0x0004, std::vector<std::string>{"1.3.6.1.5.5.7.3.4"}, {}, ku},
      {0x0002, std::nullopt, {}, std::nullopt},
      {std::nullopt, std::vector<std::string>{"1.3.6.1.5.5.7.3.1"}, {}, eku},
      {std::nullopt, std::vector<std::string>{"1.3.6.1.5.5.7.3.3"}, {}, std::nullopt},
      {std::nullopt, std::vector<std::string>{}, {}, eku},
      {std::nullopt, std::nullopt, {"1.2.3.4", "1.2.3.5"},
       "The signer's certificate has critical extensions Folium does not recognize (1.2.3.4, "
       "1.2.3.5)."},
  };
  // One certificate serves all rows, so the three fields are set anew each time and nothing
  // carries over from the row before.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    cert.extensions.key_usage = cases[i].key_usage;
    cert.extensions.extended_key_usage = cases[i].eku;
    cert.unknown_critical = cases[i].critical;
    const auto p = cert.signing_problem();
    EXPECT_EQ(p ? std::optional(p->text) : std::nullopt, cases[i].problem) << i;
  }
}

TEST(Details, SaidInTheUsersLanguage) {
  const auto two = pdf::Detail::of("{} vouches for {}", pdf::Detail::Two{"Root", "Ana"});
  EXPECT_EQ(two.text, "Root vouches for Ana");
  EXPECT_EQ(two.said(pdf::in_english), two.text);
  // A translation with fewer slots than values gets none of them, and its braces stay.
  const auto one_slot = [](std::string_view) { return std::string("só {} aqui"); };
  EXPECT_EQ(two.said(one_slot), "só {} aqui");
  const auto swapped = [](std::string_view) { return std::string("{} e {} e {}"); };
  // With more slots than values, the values go in from the left and the slot left over keeps its
  // braces.
  EXPECT_EQ(two.said(swapped), "Root e Ana e {}");

  const auto list = pdf::Detail::of("Changed: {}.", pdf::Detail::List{{"comments", "form fields"}});
  EXPECT_EQ(list.text, "Changed: comments, form fields.");
  // Stands in for a translator and shows what passes through it: the items of a list are
  // translated as well as the template. The cast to unsigned char is needed because toupper is
  // undefined for negative values.
  const auto upper = [](std::string_view s) {
    std::string out(s);
    for (auto& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
  };
  EXPECT_EQ(list.said(upper), "CHANGED: COMMENTS, FORM FIELDS.");
  const auto one = pdf::Detail::of("Signed at {}.", pdf::Detail::One{"2024.03.15 08:05:00 UTC"});
  EXPECT_EQ(one.said(upper), "SIGNED AT 2024.03.15 08:05:00 UTC.");
  // Plain text has no values, so its braces are ordinary characters.
  EXPECT_EQ(pdf::Detail::plain("No {} here.").said(pdf::in_english), "No {} here.");
}

TEST(SignatureRecords, StartingValues) {
  const pdf::SignatureInfo info;
  EXPECT_FALSE(info.is_signed);
  EXPECT_EQ(info.verdict, pdf::SignatureInfo::Unknown);
  // 2 is also the level that PDF gives a DocMDP dictionary without a P entry.
  EXPECT_EQ(info.docmdp_level, 2);
  EXPECT_EQ(info.changes.kind, pdf::Modification::Kind::Unchanged);
  EXPECT_TRUE(info.details.empty());
  EXPECT_FALSE(info.signer_name || info.algorithm || info.digest_alg || info.signer_certificate);
}

}  // namespace
