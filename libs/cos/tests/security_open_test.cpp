// Encrypted files: qpdf encrypts at every revision, we open them with and without the
// passwords and every object we decrypt must equal what qpdf decrypts. Also the walk
// over single objects and the repairs of broken /Encrypt entries.

#include <gtest/gtest.h>

#include <folium/cos/document.hpp>
#include <folium/cos/security.hpp>
#include <folium/crypt/security_handler.hpp>
#include <folium/testing/tools.hpp>

#include "document_fixtures.hpp"
#include "document_judge.hpp"
#include "folium/cos/writer.hpp"
#include "writer_judge.hpp"

namespace {

using folium_cos::document::Document;
using namespace folium_cos::object;
using folium_testing::read_file;
using folium_testing::run_tool;
using folium_testing::TempDir;
using folium_testing::write_file;
using namespace doc_fixtures;

std::string plain_source() {
  return classic_pdf(
      {{1, 0, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>"},
       {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
       {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>"},
       {4, 0, stream_body("", "BT /F1 12 Tf 72 700 Td (Secret text) Tj ET\n")},
       {5, 0, "<< /Title (Confidential) /Subject <FEFF00E9> /Keywords [(a) (bb) (ccc)] >>"},
       {6, 0, stream_body("/Type /Metadata /Subtype /XML", "<x:xmpmeta>metadata</x:xmpmeta>")}},
      "/Root 1 0 R /Info 5 0 R");
}

// `doc`, opened from `pdf` with the empty user password, decrypts everything as read from the
// file as qpdf does; its working copy of the encryption dictionary is left out, since that
// copy is the one object it writes differently.
void expect_decrypts_as_qpdf(const Document& doc, const std::string& pdf,
                             const std::filesystem::path& file, const std::string& label) {
  ASSERT_TRUE(doc.encrypt_num);
  Document as_read = doc.clone();
  as_read.slots.erase(*doc.encrypt_num);
  write_file(file, pdf);
  doc_judge::expect_matches_qpdf(as_read, file, "", label);
}

// An incremental save of `doc` passes qpdf's check, MuPDF draws its page, and it opens again
// with nothing to repair.
void expect_saves_for_every_reader(const Document& doc) {
  auto saved = folium_cos::writer::write_incremental(doc, writer_judge::plain_options());
  ASSERT_TRUE(saved.has_value()) << saved.error().message();
  const std::string out = writer_judge::as_text(*saved);
  const auto check = writer_judge::qpdf_check(out);
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_EQ(writer_judge::mutool_pages(out), 1);
  EXPECT_TRUE(writer_judge::mutool_draws(out));
  auto again = Document::open(doc_judge::buffer_of(out));
  ASSERT_TRUE(again.has_value()) << again.error().message();
  EXPECT_TRUE(again->repairs().empty()) << again->repairs().front();
}

TEST(SecurityOpen, QpdfEncryptionAtEveryRevision) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  TempDir dir;
  write_file(dir / "plain.pdf", plain_source());
  struct Variant {
    std::string name;
    std::vector<std::string> options;
  } variants[] = {
      {"r2.pdf", {"--allow-weak-crypto", "--encrypt", "user", "owner", "40", "--"}},
      {"r3.pdf", {"--allow-weak-crypto", "--encrypt", "user", "owner", "128", "--use-aes=n", "--"}},
      {"r4.pdf", {"--encrypt", "user", "owner", "128", "--use-aes=y", "--"}},
      {"r4-objstm.pdf",
       {"--object-streams=generate", "--encrypt", "user", "owner", "128", "--use-aes=y", "--"}},
      {"r4-clear-metadata.pdf",
       {"--encrypt", "user", "owner", "128", "--use-aes=y", "--cleartext-metadata", "--"}},
      {"r5.pdf", {"--encrypt", "user", "owner", "256", "--force-R5", "--"}},
      {"r6.pdf", {"--encrypt", "user", "owner", "256", "--"}},
      {"r6-objstm.pdf", {"--object-streams=generate", "--encrypt", "user", "owner", "256", "--"}},
  };
  for (const auto& v : variants) {
    std::vector<std::string> argv{"qpdf"};
    argv.insert(argv.end(), v.options.begin(), v.options.end());
    argv.push_back((dir / "plain.pdf").string());
    argv.push_back((dir / v.name).string());
    auto made = run_tool(argv);
    ASSERT_EQ(made.exit_code, 0) << v.name << ": " << made.err;
    auto bytes = doc_judge::buffer_of(read_file(dir / v.name));

    auto none = Document::open(bytes);
    ASSERT_FALSE(none.has_value()) << v.name;
    EXPECT_EQ(none.error().message(), "the document is protected by a password") << v.name;
    auto wrong = Document::open_with_password(bytes, std::string("wrong"));
    ASSERT_FALSE(wrong.has_value()) << v.name;
    EXPECT_EQ(wrong.error().message(), "the password is incorrect") << v.name;
    auto empty = Document::open_with_password(bytes, std::string());
    ASSERT_FALSE(empty.has_value()) << v.name;
    EXPECT_EQ(empty.error().message(), "the password is incorrect") << v.name;

    for (std::string pw : {"user", "owner"}) {
      auto doc = Document::open_with_password(bytes, pw);
      ASSERT_TRUE(doc.has_value()) << v.name << " " << pw << ": " << doc.error().message();
      EXPECT_TRUE(doc->repairs().empty()) << v.name << ": " << doc->repairs().front();
      ASSERT_TRUE(doc->security);
      EXPECT_EQ(doc->security->restricted(), pw == "user") << v.name;
      auto info = doc->dict(*doc->trailer.get("Info"));
      ASSERT_TRUE(info.has_value()) << v.name;
      EXPECT_EQ(info->get("Title")->as_string()->bytes, "Confidential") << v.name;
    }
    auto doc = Document::open_with_password(bytes, std::string("user"));
    doc_judge::expect_matches_qpdf(*doc, dir / v.name, "user", v.name);
  }
}

// An AES-256 file whose owner password is empty opens without a password, as qpdf and
// pdfinfo open it: the empty password is tried as the owner's too, and gives full access.
// (Revisions 2 to 4 have no empty owner password: their writers use the user password.)
TEST(SecurityOpen, EmptyOwnerPasswordOpensWithoutAsking) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  TempDir dir;
  write_file(dir / "plain.pdf", plain_source());
  const std::vector<std::pair<std::string, std::vector<std::string>>> variants = {
      {"r5", {"--encrypt", "secretU", "", "256", "--force-R5", "--allow-insecure"}},
      {"r6", {"--encrypt", "secretU", "", "256", "--allow-insecure"}},
  };
  for (const auto& [name, options] : variants) {
    SCOPED_TRACE(name);
    std::vector<std::string> argv{"qpdf"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--");
    argv.push_back((dir / "plain.pdf").string());
    argv.push_back((dir / (name + ".pdf")).string());
    auto made = run_tool(argv);
    ASSERT_EQ(made.exit_code, 0) << made.err;
    auto bytes = doc_judge::buffer_of(read_file(dir / (name + ".pdf")));
    for (const std::optional<std::string>& pw : {std::optional<std::string>(),
                                                  std::optional<std::string>(""),
                                                  std::optional<std::string>("secretU")}) {
      auto doc = Document::open_with_password(bytes, pw);
      ASSERT_TRUE(doc.has_value()) << pw.value_or("(none)") << ": " << doc.error().message();
      ASSERT_TRUE(doc->security);
      EXPECT_EQ(doc->security->restricted(), pw == std::optional<std::string>("secretU"));
      auto info = doc->dict(*doc->trailer.get("Info"));
      ASSERT_TRUE(info.has_value());
      EXPECT_EQ(info->get("Title")->as_string()->bytes, "Confidential");
    }
  }
}

// A revision 3 dictionary whose /Length names no key that revision can make: qpdf reads it
// with the 128-bit key (and the empty user password), MuPDF refuses it. The key length is
// derived from the password check, the note says so, and a save writes a /Length that every
// reader takes.
TEST(SecurityOpen, KeyLengthThatDoesNotSuitItsRevision) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  TempDir dir;
  write_file(dir / "plain.pdf", plain_source());
  auto made = run_tool({"qpdf", "--allow-weak-crypto", "--object-streams=disable", "--encrypt", "",
                        "owner", "128", "--use-aes=n", "--", (dir / "plain.pdf").string(),
                        (dir / "r3.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string sound = read_file(dir / "r3.pdf");
  const std::size_t at =
      sound.find("/Length 128", sound.rfind("<<", sound.find("/Filter /Standard")));
  ASSERT_NE(at, std::string::npos);
  for (const std::string stated : {"127", "36 ", "999", "0  "}) {
    SCOPED_TRACE(stated);
    std::string pdf = sound;
    pdf.replace(at + 8, 3, stated);
    EXPECT_EQ(writer_judge::qpdf_pages(pdf), 1);
    EXPECT_EQ(writer_judge::mutool_pages(pdf), -1);

    auto doc = Document::open(doc_judge::buffer_of(pdf));
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    std::string number = stated.substr(0, stated.find(' '));
    EXPECT_EQ(doc->repairs(),
              std::vector<std::string>{"the encryption dictionary's /Length " + number +
                                       " does not suit revision 3; the key is "
                                       "128 bits long"});
    ASSERT_TRUE(doc->security);
    EXPECT_EQ(doc->security->file_key().size(), 16u);
    EXPECT_TRUE(doc->security->restricted());
    // The working copy of the dictionary carries the key length; everything as read from the
    // file decrypts as qpdf decrypts it.
    ASSERT_TRUE(doc->encrypt_num);
    EXPECT_EQ(doc->get(*doc->encrypt_num)->as_dict()->get("Length")->as_int(), 128);
    expect_decrypts_as_qpdf(*doc, pdf, dir / "odd.pdf", stated);
    // The owner password gives the same key, so unlocking and saving work as usual.
    auto owner = Document::open_with_password(doc_judge::buffer_of(pdf), std::string("owner"));
    ASSERT_TRUE(owner.has_value()) << owner.error().message();
    EXPECT_FALSE(owner->security->restricted());
    EXPECT_EQ(owner->security->file_key(), doc->security->file_key());

    expect_saves_for_every_reader(*doc);
  }
}

// qpdf's AES-128 file with its crypt filter's /Length changed to name a 40-bit key ("5 " in
// bytes, "40" in bits) while the key is 128 bits long: qpdf reads the dictionary's own /Length
// and opens it cleanly with the empty user password, MuPDF refuses it. The key is found by
// the password check, the note says so, and a save states the key length everywhere.
TEST(SecurityOpen, KeyLengthThatTheCryptFilterMisstates) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  TempDir dir;
  write_file(dir / "plain.pdf", plain_source());
  auto made = run_tool({"qpdf", "--object-streams=disable", "--encrypt", "", "owner", "128",
                        "--use-aes=y", "--", (dir / "plain.pdf").string(),
                        (dir / "r4.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string sound = read_file(dir / "r4.pdf");
  const std::size_t at = sound.find("/CFM /AESV2 /Length 16");
  ASSERT_NE(at, std::string::npos);
  for (const std::string stated : {"5 ", "40"}) {
    SCOPED_TRACE(stated);
    std::string pdf = sound;
    pdf.replace(at + 20, 2, stated);
    auto check = writer_judge::qpdf_check(pdf);
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_EQ(writer_judge::qpdf_pages(pdf), 1);
    EXPECT_EQ(writer_judge::mutool_pages(pdf), -1);

    auto doc = Document::open(doc_judge::buffer_of(pdf));
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    EXPECT_EQ(doc->repairs(), std::vector<std::string>{
                                  "the encryption dictionary's key length (40 bits) does not fit "
                                  "its password check; the key is 128 bits long"});
    ASSERT_TRUE(doc->security);
    EXPECT_EQ(doc->security->file_key().size(), 16u);
    EXPECT_TRUE(doc->security->restricted());
    ASSERT_TRUE(doc->encrypt_num);
    expect_decrypts_as_qpdf(*doc, pdf, dir / "odd.pdf", stated);
    auto owner = Document::open_with_password(doc_judge::buffer_of(pdf), std::string("owner"));
    ASSERT_TRUE(owner.has_value()) << owner.error().message();
    EXPECT_FALSE(owner->security->restricted());
    auto wrong = Document::open_with_password(doc_judge::buffer_of(pdf), std::string("wrong"));
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().kind(), folium_cos::CosError::Kind::WrongPassword);

    expect_saves_for_every_reader(*doc);
  }
}

// The body of the object that holds the encryption dictionary of `pdf`.
std::string encrypt_dict_text(const std::string& pdf) {
  const std::size_t filter = pdf.find("/Filter /Standard");
  const std::size_t start = pdf.rfind(" obj", filter) + 4;
  return pdf.substr(start, pdf.find("endobj", filter) - start);
}

// Bytes that look like the output of a cipher: no content syntax reads them.
std::string noise(std::size_t n) {
  std::string out;
  std::uint32_t x = 2463534242u;
  for (std::size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out.push_back(static_cast<char>(x >> 24));
  }
  return out;
}

// Files whose encryption dictionary no password given opens. Those whose objects really are
// plain (a dictionary left over from an earlier revision, or one damaged past use, while the
// streams it says are encrypted read as content) open unencrypted with a note; every file
// whose streams do not read as plain, or whose dictionary leaves streams unencrypted (so that
// only its strings would show the encryption), still asks for its password.
TEST(SecurityOpen, EncryptionThatDoesNotFitPlainObjects) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  TempDir dir;
  write_file(dir / "plain.pdf", plain_source());
  auto made = run_tool({"qpdf", "--allow-weak-crypto", "--object-streams=disable", "--encrypt",
                        "user", "owner", "128", "--use-aes=n", "--", (dir / "plain.pdf").string(),
                        (dir / "r3.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string protected_file = read_file(dir / "r3.pdf");
  const std::string foreign = encrypt_dict_text(protected_file);
  const std::string id = "/ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>]";
  const std::string damaged =
      "<< /Filter /Standard /V 4 /R 4 /CF << /StdCF << /CFM /AESV2 /Length 16 >> >> "
      "/StmF /StdCF /StrF /StdCF /O <00> /U <0102> /P -4 >>";
  const std::string text = "BT /F1 12 Tf 72 700 Td (Plain text) Tj ET\n";
  auto objects = [&](const std::string& content, const std::string& encrypt) {
    std::vector<Obj> objs = skeleton();
    objs[2].body = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>";
    objs.push_back({4, 0, stream_body("", content)});
    objs.push_back({9, 0, encrypt});
    return objs;
  };
  const std::string earlier = classic_pdf(
      {skeleton()[0], skeleton()[1],
       {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>"},
       {4, 0, stream_body("", text)}},
      "/Root 1 0 R " + id);
  const std::string left_over =
      append_update(earlier, {{9, 0, foreign}}, startxref_of(earlier),
                    "/Root 1 0 R /Encrypt 9 0 R " + id);
  std::string rebuilt = classic_pdf(objects(text, damaged), "/Root 1 0 R /Encrypt 9 0 R " + id);
  rebuilt.replace(rebuilt.rfind("startxref") + 10, 1, "9");
  const std::string stream_clear =
      "<< /Filter /Standard /V 4 /R 4 /CF << /StdCF << /CFM /AESV2 /Length 16 >> >> "
      "/StmF /Identity /StrF /StdCF /O <00> /U <0102> /P -4 >>";

  struct Case {
    std::string name, pdf;
    bool plain;
  } cases[] = {
      {"left over from an earlier revision", left_over, true},
      {"damaged dictionary", classic_pdf(objects(text, damaged), "/Root 1 0 R /Encrypt 9 0 R " + id), true},
      {"damaged dictionary in a rebuilt file", rebuilt, true},
      {"a real user password", protected_file, false},
      {"ciphertext under a damaged dictionary",
       classic_pdf(objects(noise(96), damaged), "/Root 1 0 R /Encrypt 9 0 R " + id), false},
      {"ciphertext under a foreign dictionary",
       classic_pdf(objects(noise(96), foreign), "/Root 1 0 R /Encrypt 9 0 R " + id), false},
      {"streams declared clear",
       classic_pdf(objects(text, stream_clear), "/Root 1 0 R /Encrypt 9 0 R " + id), false},
      {"too little content to tell",
       classic_pdf(objects("q Q\n", damaged), "/Root 1 0 R /Encrypt 9 0 R " + id), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = Document::open(doc_judge::buffer_of(c.pdf));
    auto wrong = Document::open_with_password(doc_judge::buffer_of(c.pdf), std::string("wrong"));
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().kind(), folium_cos::CosError::Kind::WrongPassword);
    if (!c.plain) {
      ASSERT_FALSE(doc.has_value());
      EXPECT_EQ(doc.error().kind(), folium_cos::CosError::Kind::PasswordRequired);
      continue;
    }
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    ASSERT_FALSE(doc->repairs().empty());
    EXPECT_EQ(doc->repairs().back(), folium_cos::security::IGNORED_ENCRYPTION_NOTE);
    EXPECT_FALSE(doc->security);
    EXPECT_FALSE(doc->trailer.contains("Encrypt"));
    auto content = doc->get(4)->as_stream()->decoded();
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(std::string(content->begin(), content->end()), text);
    // What is saved reads as plain everywhere, and opens without the note.
    auto saved = folium_cos::writer::write_incremental(*doc, writer_judge::plain_options());
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    const std::string out = writer_judge::as_text(*saved);
    auto check = writer_judge::qpdf_check(out);
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_EQ(writer_judge::mutool_pages(out), 1);
    auto again = Document::open(doc_judge::buffer_of(out));
    ASSERT_TRUE(again.has_value()) << again.error().message();
    EXPECT_FALSE(again->security);
    for (const auto& note : again->repairs()) EXPECT_NE(note, folium_cos::security::IGNORED_ENCRYPTION_NOTE);
  }
}

TEST(SecurityOpen, EncryptNamingAFreeObjectOpensUnencrypted) {
  std::string f = classic_pdf(skeleton(), "/Root 1 0 R /Encrypt 9 0 R /ID [<0102> <0102>]");
  auto doc = Document::open(doc_judge::buffer_of(f));
  ASSERT_TRUE(doc.has_value()) << doc.error().message();
  EXPECT_EQ(doc->repairs(), std::vector<std::string>{
                                "the trailer names an /Encrypt dictionary that does not exist; "
                                "reading the file as unencrypted"});
  EXPECT_FALSE(doc->trailer.contains("Encrypt"));
  EXPECT_FALSE(doc->security);
  EXPECT_EQ(doc->dict(*doc->get(3))->name("Type"), "Page");
}

TEST(SecurityOpen, UnsupportedHandlersAreRefused) {
  struct Case {
    std::string encrypt, message;
  } cases[] = {
      {"<< /Filter /Standard /V 2 /R 7 /O <00> /U <00> /P -4 >>",
       "unsupported security: unsupported security handler: revision 7"},
      {"<< /Filter /Foo /V 2 /R 3 >>",
       "unsupported security: unsupported security handler: /Filter /Foo"},
  };
  for (const auto& c : cases) {
    std::string f =
        classic_pdf(skeleton(), "/Root 1 0 R /Encrypt " + c.encrypt + " /ID [<01> <01>]");
    auto doc = Document::open(doc_judge::buffer_of(f));
    ASSERT_FALSE(doc.has_value()) << c.encrypt;
    EXPECT_EQ(doc.error().message(), c.message);
  }
}

// A damaged encrypted file whose trailer lives only in a cross-reference stream: the
// rebuild must find that trailer, authenticate, and only then read the (encrypted)
// object streams that hold the catalog.
TEST(SecurityOpen, RebuiltEncryptedFileWithXrefStreamTrailer) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  TempDir dir;
  write_file(dir / "plain.pdf", plain_source());
  auto made = run_tool({"qpdf", "--object-streams=generate", "--encrypt", "user", "owner", "256",
                        "--", (dir / "plain.pdf").string(), (dir / "enc.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::string bytes = read_file(dir / "enc.pdf");
  std::string broken = bytes;
  broken.replace(broken.rfind("startxref"), 9, "startxrex");
  auto doc = Document::open_with_password(doc_judge::buffer_of(broken), std::string("user"));
  ASSERT_TRUE(doc.has_value()) << doc.error().message();
  ASSERT_TRUE(doc->security);
  ASSERT_GE(doc->repairs().size(), 2u);
  EXPECT_EQ(doc->repairs().back().rfind("rebuilt cross-reference index from ", 0), 0u);
  auto info = doc->dict(*doc->trailer.get("Info"));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->get("Title")->as_string()->bytes, "Confidential");
  auto none = Document::open(doc_judge::buffer_of(broken));
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().message(), "the document is protected by a password");
}

// Revision 6 seals the permissions in /Perms; an edited /P is reported with the
// document's repairs and cannot widen what the author allowed.
TEST(SecurityOpen, EditedPermissionsOfRevisionSixAreNoted) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  TempDir dir;
  write_file(dir / "plain.pdf", plain_source());
  auto made = run_tool({"qpdf", "--encrypt", "user", "owner", "256", "--print=none", "--",
                        (dir / "plain.pdf").string(), (dir / "r6.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::string bytes = read_file(dir / "r6.pdf");
  auto sound = Document::open_with_password(doc_judge::buffer_of(bytes), std::string("user"));
  ASSERT_TRUE(sound.has_value());
  EXPECT_TRUE(sound->repairs().empty());
  std::int32_t sealed = sound->security->permissions();
  std::string p = "/P " + std::to_string(sealed);
  auto at = bytes.find(p);
  ASSERT_NE(at, std::string::npos);
  // Grant printing (bit 3) in /P without touching anything else.
  std::string widened = "/P " + std::to_string(sealed | 4);
  ASSERT_EQ(widened.size(), p.size());
  bytes.replace(at, p.size(), widened);
  auto edited = Document::open_with_password(doc_judge::buffer_of(bytes), std::string("user"));
  ASSERT_TRUE(edited.has_value()) << edited.error().message();
  ASSERT_EQ(edited->repairs().size(), 1u);
  EXPECT_EQ(
      edited->repairs()[0],
      "the permissions in /P disagree with the encrypted /Perms entry; only the permissions both "
      "grant apply");
  EXPECT_EQ(edited->security->permissions(), sealed);
}

folium_crypt::SecurityHandler aes_handler(bool encrypt_metadata) {
  folium_crypt::EncryptDict d;
  d.filter = "Standard";
  d.version = 4;
  d.revision = 4;
  d.length = 128;
  d.crypt_filters = {{"StdCF", folium_crypt::Method::AesV2}};
  d.stream_filter = "StdCF";
  d.string_filter = "StdCF";
  d.encrypt_metadata = encrypt_metadata;
  return folium_crypt::SecurityHandler(d, folium_crypt::Bytes(16, 0x42), std::nullopt, false);
}

Stream stream_of(const std::string& dict_text, const std::string& data) {
  folium_cos::parser::Lexer lx(std::string_view(dict_text), 0);
  Dict d = *lx.object()->as_dict();
  return Stream::from_raw(d, std::vector<std::uint8_t>(data.begin(), data.end()));
}

TEST(SecurityWalk, WhatKeepsItsBytes) {
  auto h = aes_handler(false);
  struct Case {
    std::string dict;
    bool kept;
  } cases[] = {
      {"<< /Type /XRef /W [1 2 1] >>", true},
      {"<< /Type /Metadata /Subtype /XML >>", true},
      {"<< /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /Identity >> null] >>", true},
      {"<< /Filter [/Crypt /FlateDecode] >>", true},
      {"<< /Filter /Crypt /DecodeParms << /Name /Missing >> >>", true},
      {"<< /Filter /Crypt /DecodeParms << /Name /StdCF >> >>", false},
      {"<< /Filter /FlateDecode >>", false},
      {"<< /Type /EmbeddedFile >>", false},
  };
  for (const auto& c : cases) {
    Object s = stream_of(c.dict, "sixteen bytes!!!");
    for (bool decrypt : {true, false}) {
      Object out = folium_cos::security::walk(s, h, 7, 0, decrypt);
      EXPECT_EQ(out.as_stream()->data.view() == "sixteen bytes!!!", c.kept)
          << c.dict << " " << decrypt;
    }
  }
  // The dictionary of a cross-reference stream keeps its strings too.
  Object xref = stream_of("<< /Type /XRef /ID [<0102> <0102>] >>", "data");
  EXPECT_EQ(folium_cos::security::walk(xref, h, 7, 0, true), xref);
  // With metadata encrypted the /Metadata stream is encrypted like any other.
  auto h2 = aes_handler(true);
  Object meta = stream_of("<< /Type /Metadata >>", "sixteen bytes!!!");
  EXPECT_NE(folium_cos::security::walk(meta, h2, 7, 0, false).as_stream()->data.view(),
            "sixteen bytes!!!");
}

TEST(SecurityWalk, StringsRoundTripAndSignatureContentsStay) {
  auto h = aes_handler(true);
  Dict sig;
  sig.set("Type", Object::name("Sig"));
  sig.set("Contents", PdfString{"3082", true});
  sig.set("Name", PdfString{"Signer", false});
  Object enc = folium_cos::security::walk(Object(sig), h, 9, 0, false);
  const Dict& ed = *enc.as_dict();
  EXPECT_EQ(ed.get("Contents")->as_string()->bytes, "3082");
  const PdfString& name = *ed.get("Name")->as_string();
  EXPECT_TRUE(name.hex);
  EXPECT_EQ(name.bytes.size(), 32u);  // the IV and one block
  Object dec = folium_cos::security::walk(enc, h, 9, 0, true);
  EXPECT_EQ(dec.as_dict()->get("Name")->as_string()->bytes, "Signer");

  // Deterministic: the same object, key and plaintext give the same bytes.
  Object empty = PdfString{"", false};
  auto a = folium_cos::security::walk(empty, h, 3, 0, false);
  auto b = folium_cos::security::walk(empty, h, 3, 0, false);
  EXPECT_EQ(a.as_string()->bytes.size(), 32u);
  EXPECT_EQ(a, b);
  // Only strings and stream bodies change.
  folium_cos::parser::Lexer lx(std::string_view("[1 2.5 /N 4 0 R null true]"), 0);
  Object arr = *lx.object();
  EXPECT_EQ(folium_cos::security::walk(arr, h, 3, 0, true), arr);
}

}  // namespace
