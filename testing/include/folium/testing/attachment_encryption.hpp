#pragma once
// A file whose encryption covers its embedded files only, laid out as Acrobat writes them:
// the crypt filters leave strings and streams under /Identity, /EFF names an AES filter
// opened on /AuthEvent /EFOpen, and the embedded file names that filter in its own /Crypt
// filter. The pages read without a password and only the attachment needs one. qpdf cannot
// make such a file, so its encryption dictionary is built here with the crypt library.
// Header-only; for test binaries that link folium_crypt.

#include <folium/crypt/encryption_setup.hpp>

#include <string>
#include <vector>

#include "folium/testing/hex.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace folium_testing {

// What the fixture holds, for the tests to compare with.
inline constexpr const char* ATTACHMENT_NAME = "secret.txt";
inline constexpr const char* ATTACHMENT_TEXT =
    "The attachment is the only encrypted part of this file.";
inline constexpr const char* ATTACHMENT_PAGE_TEXT = "Pages need no password";
inline constexpr const char* ATTACHMENT_USER_PASSWORD = "attach";
inline constexpr const char* ATTACHMENT_OWNER_PASSWORD = "owner";

inline std::string hex_string(const folium_crypt::Bytes& bytes) { return "<" + hex(bytes) + ">"; }

// The file, with AES-128 (revision 4) or AES-256 (revision 6) for its embedded file.
inline std::string attachment_encrypted_pdf(bool aes256) {
  const folium_crypt::Bytes id = {0x46, 0x4c, 0x61, 0x74, 0x74, 0x61, 0x63, 0x68,
                                  0x6d, 0x65, 0x6e, 0x74, 0x6f, 0x6e, 0x6c, 0x79};
  folium_crypt::EncryptionSetup setup;
  for (std::size_t i = 0; i < setup.seed.size(); ++i)
    setup.seed[i] = static_cast<std::uint8_t>(i * 7 + 1);
  setup.user_password = ATTACHMENT_USER_PASSWORD;
  setup.owner_password = ATTACHMENT_OWNER_PASSWORD;
  setup.permissions = -4;
  setup.algorithm = aes256 ? folium_crypt::Algorithm::Aes256 : folium_crypt::Algorithm::Aes128;
  const folium_crypt::SecurityHandler handler = folium_crypt::create(setup, id);
  const folium_crypt::EncryptDict& d = handler.encrypt_dict();

  const std::string text = ATTACHMENT_TEXT;
  constexpr std::uint32_t file_num = 6;
  const folium_crypt::Bytes sealed = folium_crypt::SecurityHandler::apply(
      handler.file_key(), aes256 ? folium_crypt::Method::AesV3 : folium_crypt::Method::AesV2,
      file_num, 0, folium_crypt::view_of(text), true);
  const std::string content =
      std::string("BT /F1 24 Tf 72 700 Td (") + ATTACHMENT_PAGE_TEXT + ") Tj ET";

  std::string encrypt =
      "<< /Filter /Standard /V " + std::to_string(d.version) + " /R " + std::to_string(d.revision) +
      " /Length " + std::to_string(aes256 ? 256 : 128) +
      " /CF << /StdCF << /Type /CryptFilter /CFM " +
      (aes256 ? "/AESV3 /Length 32" : "/AESV2 /Length 16") +
      " /AuthEvent /EFOpen >> >> /StmF /Identity /StrF /Identity /EFF /StdCF /O " +
      hex_string(d.owner_value) + " /U " + hex_string(d.user_value) + " /P " +
      std::to_string(d.permissions);
  if (aes256) {
    encrypt += " /OE " + hex_string(d.owner_key) + " /UE " + hex_string(d.user_key) + " /Perms " +
               hex_string(d.perms);
  }
  encrypt += " >>";

  const std::vector<std::string> objects = {
      // 1: catalog, 2: pages, 3: page, 4: its content, 5: file specification, 6: embedded file
      std::string("<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(") +
          ATTACHMENT_NAME + ") 5 0 R] >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 7 0 R >> >> "
      "/Contents 4 0 R >>",
      folium_testing::stream_object(content),
      std::string("<< /Type /Filespec /F (") + ATTACHMENT_NAME + ") /UF (" + ATTACHMENT_NAME +
          ") /EF << /F 6 0 R >> >>",
      "<< /Type /EmbeddedFile /Filter /Crypt /DecodeParms << /Type /CryptFilterDecodeParms /Name "
      "/StdCF >> "
      "/Params << /Size " +
          std::to_string(text.size()) + " >> /Length " + std::to_string(sealed.size()) +
          " >>\nstream\n" + std::string(sealed.begin(), sealed.end()) + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      encrypt,
  };
  return write_pdf(objects, 1,
                   "/Encrypt 8 0 R /ID [" + hex_string(id) + " " + hex_string(id) + "]");
}

}  // namespace folium_testing
