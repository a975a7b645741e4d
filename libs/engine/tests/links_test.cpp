// Address checks, hosts shown in confirmations, mail parameters and linked documents.

#include <gtest/gtest.h>

#include <folium/engine/links.hpp>
#include <folium/testing/tools.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using namespace folium_engine::links;
using BK = BlockedLink::Kind;
using RK = RemoteDocumentPathError::Kind;

// Feeds addresses, mail parameters and file specifications to the links code and compares each
// outcome, mostly through tables of cases. The helper folds both outcomes of document_url into one
// string, with accepted addresses marked "ok: ", so a single table can hold acceptances and
// refusals. The remote document tests come in two stages: resolving turns a specification into a
// path without needing the files to exist, and reading works on real files made in a temporary
// directory.
std::string blocked_message(std::string_view address) {
  auto r = document_url(address);
  return r ? "ok: " + *r : r.error().message();
}

// These texts are compared whole, so a change of wording in the library has to be made here too.
const std::string kHidden = "the address contains hidden or invisible characters";
const std::string kIncomplete = "the address isn't a complete web or email address";
const std::string kAttach = "it asks your email app to attach or insert a file from your computer";
const std::string kEncoded =
    "it contains encoded text that some email apps turn into other instructions";

TEST(DocumentUrl, AcceptsOrRefusesWithTheReason) {
  // Blanks at either end are trimmed, even U+00A0 and U+3000, but the same characters inside the
  // address are refused as hidden. A plain space isn't hidden: it passes in a query and makes a
  // host incomplete. Some literals are split because a hex escape takes every hex digit after it,
  // so "\xA0b" would be read as one escape.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  https://example.com/a  ", "ok: https://example.com/a"},
      {"\xC2\xA0\thttp://example.com\n", "ok: http://example.com"},
      {"http://example.com/\xE3\x80\x80", "ok: http://example.com/"},
      {"http://example.com/\xE3\x80\x80x", kHidden},
      {"", "the address is empty"},
      {" \t ", "the address is empty"},
      {"http://example.com/a\tb", kHidden},
      {"http://example.com/a\xC2\xA0"
       "b",
       kHidden},
      {"http://exa\xE2\x80\x8Bmple.com/", kHidden},
      {"http://example.com/\xE2\x80\xAE"
       "fdp.exe",
       kHidden},
      {"http://example.com/\xFF", kHidden},
      {"https://example.com/search?q=two words", "ok: https://example.com/search?q=two words"},
      {"javascript:alert(1)", "it is a \u201Cjavascript:\u201D address"},
      {"FILE:///etc/passwd", "it is a \u201Cfile:\u201D address"},
      {"HTTP://Example.com/Path", "ok: HTTP://Example.com/Path"},
      {"mailto:", kIncomplete},
      {"mailto:someone@example.com?subject=Hi", "ok: mailto:someone@example.com?subject=Hi"},
      {"http:example.com", kIncomplete},
      {"http://exa mple.com/", kIncomplete},
      {"http://", kIncomplete},
      {"http://user@/", kIncomplete},
      {"example.com", kIncomplete},
      {":foo", kIncomplete},
      {"1http://x", kIncomplete},
      {"ht_tp://x", kIncomplete},
      {"http://[::1]/", "ok: http://[::1]/"},
      {"http://[::1/", kIncomplete},
  };
  for (const auto& [address, expect] : cases)
    EXPECT_EQ(blocked_message(address), expect) << address;

  const std::string longest = "https://example.com/" + std::string(2048 - 20, 'a');
  EXPECT_TRUE(document_url(longest));
  EXPECT_EQ(blocked_message(longest + "a"), "the address is 2049 characters long");
  // Characters, not bytes: 2048 two-byte letters still pass the length step.
  const std::string wide = "https://example.com/" + [] {
    std::string s;
    // Each pass adds one letter of two bytes, which makes 2048 characters but 20 + 4056 = 4076
    // bytes. A limit counted in bytes would refuse this address.
    for (int i = 0; i < 2048 - 20; ++i) s += "\xC3\xA9";
    return s;
  }();
  EXPECT_TRUE(document_url(wide));
}

TEST(DocumentUrl, MailParametersThatAttachOrEncode) {
  // The attach parameter as written and percent-encoded one to eight times.
  std::string eq = "=";
  // The parameter must be recognised at every depth, from the bare "=" to eight layers of
  // encoding.
  for (int layers = 0; layers <= 8; ++layers) {
    EXPECT_EQ(blocked_message("mailto:a@example.com?attach" + eq + "/etc/passwd"), kAttach)
        << layers;
    // Encoding again only changes the leading percent sign: "%3D" becomes "%253D", then "%25253D".
    eq = layers == 0 ? "%3D" : "%25" + eq.substr(1);
  }
  // The second value is the kind of refusal, or nullopt where the layer passes. A name counts in
  // either case and with a space or "+" before the "=", but it must be the whole name: "reattach"
  // passes. C++ doubles the backslashes, so "\\\\\\7" is three of them and a 7: an escaped
  // backslash followed by an octal escape.
  const std::vector<std::pair<std::string, std::optional<BK>>> layer_cases = {
      {"a@b.c?Attachment = \"x\"", BK::MailAttachment},
      {"a@b.c?INSERT+=x", BK::MailAttachment},
      {"a@b.c?attachments='x'", BK::MailAttachment},
      {"a@b.c?attach", std::nullopt},
      {"a@b.c?attachx", std::nullopt},  // no "=" follows
      {"a@b.c?attac=x", std::nullopt},  // five letters
      {"a@b.c?reattach=x", std::nullopt},
      {"a@b.c?subject==?utf-8?B?SGk=?=", BK::MailEncoded},
      {"a@b.c?subject=a=?b", std::nullopt},
      {"a@b.c?body=\\x41", BK::MailEncoded},
      {"a@b.c?body=\\\\\\7", BK::MailEncoded},
      {"a@b.c?body=\\n\\", std::nullopt},
  };
  for (const auto& [params, kind] : layer_cases) {
    // The sense is the reverse of document_url: a result that tests true is a refusal, and an
    // empty one means nothing was found.
    auto r = check_mail_layer(params);
    EXPECT_EQ(r ? std::optional<BK>(r->kind) : std::nullopt, kind) << params;
  }
  // One decoding turns this subject into "=?utf-8?Q?x?=", an encoded word.
  EXPECT_EQ(blocked_message("mailto:a@example.com?subject=%3D%3Futf-8%3FQ%3Fx%3F%3D"), kEncoded);
  // The subject decodes to "100% sure", where the percent sign starts no valid escape, and the
  // body to a euro sign. Neither may be taken for an instruction.
  EXPECT_FALSE(check_mail_parameters("a@example.com?subject=100%25 sure&body=%E2%82%AC"));
  // Invalid UTF-8 after decoding becomes U+FFFD and is looked at like any other text.
  EXPECT_FALSE(check_mail_parameters("a@b.c?x=%FF%FE"));
}

TEST(Hosts, AuthorityHostAndTheHostShown) {
  EXPECT_EQ(authority("https://user:pw@Example.com:8080/a?b#c"), "user:pw@Example.com:8080");
  // A backslash ends the authority just as a slash does, so what follows it is no part of the
  // host.
  EXPECT_EQ(authority("http://example.com\\evil.com"), "example.com");
  EXPECT_EQ(authority("ftp://example.com"), std::nullopt);
  EXPECT_EQ(host("https://user:pw@Example.com:8080/a"), "Example.com");
  // The user part runs to the last "@", and the colons inside the brackets don't start a port.
  EXPECT_EQ(host("http://a@b@[::1]:80/"), "[::1]");
  EXPECT_EQ(host("http://[::1"), std::nullopt);
  EXPECT_EQ(host("http://:80/"), std::nullopt);

  struct Case {
    std::string address;
    std::optional<LinkHost> shown;
  };
  // The first flag is set for hosts with non-ASCII or "xn--" labels. The second is set only for
  // the Latin name with a Cyrillic letter in it, not for the Japanese one that mixes kanji,
  // katakana and Latin. Addresses are normalised first: in "0x7f.1" the hex part is 127 and the
  // last part fills the remaining three bytes, giving 127.0.0.1.
  const std::vector<Case> cases = {
      {"https://Example.COM/x", LinkHost{"example.com", false, false}},
      {"http://ex\xD0\xB0mple.com/", LinkHost{"xn--exmple-4nf.com", true, true}},
      {"http://\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x82\xBF\xE3\x83\xAF\xE3\x83\xBC"
       "abc.jp/",
       LinkHost{"xn--abc-tl4bpjwc921zmo2b.jp", true, false}},
      {"http://xn--bcher-kva.de/", LinkHost{"xn--bcher-kva.de", true, false}},
      {"http://B\xC3\x9C"
       "CHER.de/",
       LinkHost{"xn--bcher-kva.de", true, false}},
      {"http://xn--zz.com/", std::nullopt},  // not valid punycode: the URL parser refuses it
      {"http://0x7f.1/", LinkHost{"127.0.0.1", false, false}},
      {"http://[0:0::1]/", LinkHost{"[::1]", false, false}},
      {"http://u@10.0.0.1:81/", LinkHost{"10.0.0.1", false, false}},
      {"mailto:a@b.c", std::nullopt},
      {"http://exa mple.com/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(display_host(c.address), c.shown) << c.address;
}

TEST(Hosts, WritingSystemsAndHiddenCharacters) {
  // Digits and hyphens belong to no writing system in particular, so they give no list at all.
  EXPECT_FALSE(writing_systems(U'7'));
  EXPECT_FALSE(writing_systems(U'-'));
  const Writing latin{Writing::Kind::Script, 25};  // USCRIPT_LATIN
  EXPECT_EQ(writing_systems(U'a'), std::vector<Writing>{latin});
  auto han = writing_systems(U'\u6771');
  ASSERT_TRUE(han);
  // One character can belong to several writing systems, which is why the kana and hangul checks
  // look for one entry in the list and don't compare the whole of it.
  EXPECT_EQ(han->size(), 4u);
  auto kana = writing_systems(U'\u30BF');
  ASSERT_TRUE(kana);
  EXPECT_NE(std::find(kana->begin(), kana->end(), Writing{Writing::Kind::Japanese, 0}),
            kana->end());
  auto hangul = writing_systems(U'\uD55C');
  ASSERT_TRUE(hangul);
  EXPECT_NE(std::find(hangul->begin(), hangul->end(), Writing{Writing::Kind::Korean, 0}),
            hangul->end());

  for (char32_t c :
       {U'\0',     U'\t',     U'\x1F',   U'\x7F',   U'\x85',   U'\x9F',   U'\xA0',   U'\u1680',
        U'\u2000', U'\u200A', U'\u200B', U'\u200F', U'\u2028', U'\u202A', U'\u202E', U'\u202F',
        U'\u205F', U'\u2060', U'\u2064', U'\u2066', U'\u2069', U'\u3000', U'\uFEFF'})
    EXPECT_TRUE(hides_text(c)) << static_cast<std::uint32_t>(c);
  // Several of these sit right beside hidden ones: U+2010 follows U+200F, U+2065 lies between
  // U+2064 and U+2066, and U+3001 follows U+3000. A range drawn one too wide fails here.
  for (char32_t c : {U' ', U'a', U'\u00E9', U'\u2010', U'\u2065', U'\u3001'})
    EXPECT_FALSE(hides_text(c)) << static_cast<std::uint32_t>(c);
}

TEST(RemoteDocuments, ResolvingTheFileSpecification) {
  const std::optional<std::filesystem::path> source{"/docs/main.pdf"};
  struct Case {
    std::optional<std::filesystem::path> source;
    std::string spec;
    // A string is the path expected on success, an RK the expected refusal.
    std::variant<std::string, RK> expect;
  };
  // A relative specification is joined to the folder of the source, which must itself be absolute:
  // "main.pdf" as a source isn't enough. Two leading slashes or backslashes, in any mix, are
  // refused as not local. A colon alone isn't: "a b:c.pdf" is a file name, while "C:a.pdf" and
  // "file:a.pdf" are refused.
  const std::vector<Case> cases = {
      {source, "other.pdf", std::string("/docs/other.pdf")},
      {source, "sub/a b:c.pdf", std::string("/docs/sub/a b:c.pdf")},
      {source, "a b:c.pdf", std::string("/docs/a b:c.pdf")},
      {std::nullopt, "/abs/x.pdf", std::string("/abs/x.pdf")},
      {std::nullopt, "x.pdf", RK::NeedsSource},
      {std::filesystem::path("main.pdf"), "x.pdf", RK::NeedsSource},
      {source, "", RK::Empty},
      {source, "  ", RK::Empty},
      {source, std::string(4097, 'a'), RK::TooLong},
      {source, "a\tb.pdf", RK::Hidden},
      {source, "\\\\srv\\a.pdf", RK::NotLocal},
      {source, "//srv/a.pdf", RK::NotLocal},
      {source, "/\\srv/a.pdf", RK::NotLocal},
      {source, "\\/srv/a.pdf", RK::NotLocal},
      {source, "C:a.pdf", RK::NotLocal},
      {source, "C:\\docs\\a.pdf", RK::NotLocal},
      {source, "https://example.com/a.pdf", RK::NotLocal},
      {source, "file:a.pdf", RK::NotLocal},
  };
  for (const auto& c : cases) {
    auto r = resolve_remote_document_path(c.source, c.spec);
    if (auto* path = std::get_if<std::string>(&c.expect)) {
      ASSERT_TRUE(r) << c.spec << ": " << r.error().message();
      EXPECT_EQ(r->string(), *path);
    } else {
      ASSERT_FALSE(r) << c.spec;
      EXPECT_EQ(r.error().kind, std::get<RK>(c.expect)) << c.spec;
    }
  }
  // With the 4097 case above, this fixes the limit at 4096. It applies to the specification, since
  // the resolved path is longer by "/docs/".
  EXPECT_TRUE(resolve_remote_document_path(source, std::string(4096, 'a')));
  // This specification is both not local and without a source; the first reason is the one
  // reported.
  EXPECT_EQ(resolve_remote_document_path(std::nullopt, "C:a.pdf").error().message(),
            "only local document paths are supported");
  EXPECT_EQ(resolve_remote_document_path(std::nullopt, "x.pdf").error().message(),
            "a relative link needs a source document path");
}

TEST(RemoteDocuments, ReadingOnlyRegularPdfFiles) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "report.PDF", "%PDF-1.7 upper");
  folium_testing::write_file(dir / "report.pdf.exe", "x");
  folium_testing::write_file(dir / "target.pdf", "%PDF-1.7 target");
  // The target is a regular .pdf file, so a refusal can only be due to the link itself.
  std::filesystem::create_symlink(dir / "target.pdf", dir / "link.pdf");
  std::filesystem::create_directory(dir / "folder.pdf");
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);

  auto upper = read_remote_document(dir / "report.PDF");
  ASSERT_TRUE(upper);
  EXPECT_EQ(std::string(upper->begin(), upper->end()), "%PDF-1.7 upper");
  // Most of these names were never created, yet the message is about the name, so the name is
  // judged before the file is opened. A bare ".pdf" doesn't count as having the extension.
  for (const char* name : {"report.pdf.exe", ".pdf", "..", "pdf", "a.pd"})
    EXPECT_EQ(read_remote_document(dir / name).error().message(),
              "the linked file is not a .pdf file")
        << name;
  // A symbolic link, a folder and a FIFO (which must not block the reader).
  for (const char* name : {"link.pdf", "folder.pdf", "pipe.pdf"})
    EXPECT_EQ(read_remote_document(dir / name).error().message(),
              "the linked path is not a regular file")
        << name;
  auto missing = read_remote_document(dir / "missing.pdf");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, RK::Unreadable);
  // The end of the message is the system's own text for ENOENT.
  EXPECT_EQ(missing.error().message(),
            "the linked file couldn't be read: No such file or directory");
}

TEST(RemoteDocuments, OneGibibyteIsTheLimit) {
  folium_testing::TempDir dir;
  const auto path = dir / "big.pdf";
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Growing the file this way writes no data, so one byte over the limit costs hardly any disk
    // space.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxLinkedFileBytes) + 1), 0);  // sparse
    ::close(fd);
  }
  EXPECT_EQ(read_remote_document(path).error().message(), "the linked file is too large to open");
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxLinkedFileBytes)), 0);
  // The file holds only zero bytes, so reading doesn't depend on a PDF header. The whole file is
  // held in memory here.
  auto bytes = read_remote_document(path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), kMaxLinkedFileBytes);
}

TEST(Links, NoCommandsThroughLinks) {
  EXPECT_FALSE(for_command("file.open"));
  EXPECT_FALSE(for_command(""));
}

}  // namespace
