#pragma once
// Files encrypted by qpdf, read back into an EncryptDict through `qpdf --json`, so that
// qpdf judges our key derivation and password checks.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/crypt/password.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/testing/qpdf_json.hpp"
#include "folium/testing/tools.hpp"
#include "hex.hpp"
#include "src/utf8.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace crypt_test {

// The plain page content of the fixture.
inline const std::string CONTENT = "0 0 m 100 100 l S\nBT /F1 12 Tf (secret words) Tj ET\n";

// A one-page PDF with an uncompressed content stream, cross-reference table included.
inline std::string minimal_pdf() {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(CONTENT.size()) + " >>\nstream\n" + CONTENT + "\nendstream",
  };
  return folium_testing::write_pdf(objects, 1);
}

// One encrypted fixture: the file, its dictionary and ID as qpdf reports them.
struct Encrypted {
  std::string file;  // the encrypted bytes
  folium_crypt::EncryptDict dict;
  folium_crypt::Bytes id;
  std::uint32_t content_number = 0;  // the content stream's object number
  std::size_t content_length = 0;    // its stored (encrypted) length
};

// qpdf writes a string as text ("u:") whenever it reads as text: PDFDocEncoding bytes that
// map back exactly, or anything behind a UTF-16 or UTF-8 byte-order mark, and random key
// material sometimes does. The text alone does not say which form the bytes had, so each
// form is rebuilt and the one that the file itself holds (qpdf writes these values in hex)
// is taken. qpdf's text is lossy for some UTF-16 forms (an odd length or a lone surrogate
// loses units), so when no rebuilt form is in the file, the hex string written after `key`
// is read from the file itself.
inline folium_crypt::Bytes bytes_of_text(std::string_view text, const std::string& file,
                                         const std::string& key = {}) {
  const std::vector<char32_t> points = folium_crypt::detail::decode_utf8(text);
  std::vector<folium_crypt::Bytes> forms;
  folium_crypt::Bytes doc;
  bool encodable = true;
  for (char32_t c : points) {
    auto b = folium_crypt::pdfdoc_byte(c);
    if (!b)
      encodable = false;
    else
      doc.push_back(*b);
  }
  if (encodable) forms.push_back(doc);
  folium_crypt::Bytes be = {0xFE, 0xFF}, le = {0xFF, 0xFE};
  for (char32_t c : points) {
    auto unit = [&](char32_t u) {
      be.insert(be.end(), {static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)});
      le.insert(le.end(), {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8)});
    };
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  forms.push_back(be);
  forms.push_back(le);
  folium_crypt::Bytes utf8 = {0xEF, 0xBB, 0xBF};
  utf8.insert(utf8.end(), text.begin(), text.end());
  forms.push_back(utf8);
  for (auto& form : forms)
    if (file.find("<" + hex(form) + ">") != std::string::npos) return form;
  if (!key.empty())
    for (const std::string& lead : {key + " <", key + "<", key + " [<", key + " [ <", key + "[<"})
      if (const auto at = file.find(lead); at != std::string::npos) {
        const auto start = at + lead.size();
        if (const auto end = file.find('>', start); end != std::string::npos)
          return unhex(file.substr(start, end - start));
      }
  ADD_FAILURE() << "qpdf text string not found in the file: " << text;
  return {};
}

inline folium_crypt::Bytes json_string(const nlohmann::json& v, const std::string& file,
                                       const std::string& key) {
  std::string s = v.get<std::string>();
  if (s.rfind("b:", 0) == 0) return unhex(s.substr(2));
  if (s.rfind("u:", 0) == 0) return bytes_of_text(s.substr(2), file, key);
  ADD_FAILURE() << "unexpected qpdf string " << s;
  return {};
}

inline std::string json_name(const nlohmann::json& v) {
  std::string s = v.get<std::string>();
  return s.empty() ? s : s.substr(1);
}

inline folium_crypt::Method method_of(const std::string& cfm) {
  using folium_crypt::Method;
  return cfm == "AESV2"   ? Method::AesV2
         : cfm == "AESV3" ? Method::AesV3
         : cfm == "V2"    ? Method::Rc4
                          : Method::Identity;
}

// Reads the encryption dictionary the way the object layer does for a direct dictionary.
inline folium_crypt::EncryptDict dict_from_json(const nlohmann::json& d, const std::string& file) {
  folium_crypt::EncryptDict e;
  if (d.contains("/Filter")) e.filter = json_name(d["/Filter"]);
  for (auto [key, field] : {std::pair{"/O", &e.owner_value},
                            {"/U", &e.user_value},
                            {"/OE", &e.owner_key},
                            {"/UE", &e.user_key},
                            {"/Perms", &e.perms}})
    if (d.contains(key)) *field = json_string(d[key], file, key);
  if (d.contains("/CF"))
    for (auto& [name, cf] : d["/CF"].items())
      e.crypt_filters.emplace_back(name.substr(1), cf.contains("/CFM")
                                                       ? method_of(json_name(cf["/CFM"]))
                                                       : folium_crypt::Method::Identity);
  if (d.contains("/StmF")) e.stream_filter = json_name(d["/StmF"]);
  if (d.contains("/StrF")) e.string_filter = json_name(d["/StrF"]);
  if (d.contains("/EFF")) e.file_filter = json_name(d["/EFF"]);
  e.version = d.value("/V", 0);
  e.revision = d.value("/R", 0);
  e.permissions = static_cast<std::int32_t>(d.value("/P", std::int64_t{-1}));
  e.encrypt_metadata = d.value("/EncryptMetadata", true);
  if (e.version >= 5) {
    e.length = 256;
  } else if (e.version == 4) {
    e.length = 128;
    if (d.contains("/CF") && d["/CF"].contains("/StdCF") &&
        d["/CF"]["/StdCF"].contains("/Length")) {
      std::int64_t l = d["/CF"]["/StdCF"]["/Length"];
      e.length = l < 33 ? l * 8 : l;
    }
  } else {
    e.length = d.value("/Length", 40);
  }
  return e;
}

inline folium_testing::ToolResult qpdf(std::vector<std::string> args) {
  args.insert(args.begin(), "qpdf");
  return folium_testing::run_tool(args);
}

// Encrypts the fixture with qpdf: `encrypt_args` go between --encrypt and "--".
inline Encrypted encrypt_with_qpdf(const std::vector<std::string>& encrypt_args,
                                   const std::string& json_password) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", minimal_pdf());
  std::vector<std::string> args = {"--allow-weak-crypto", "--compress-streams=n",
                                   "--object-streams=disable", "--encrypt"};
  args.insert(args.end(), encrypt_args.begin(), encrypt_args.end());
  args.insert(args.end(), {"--", (dir / "in.pdf").string(), (dir / "out.pdf").string()});
  auto made = qpdf(args);
  EXPECT_TRUE(made.exit_code == 0 || made.exit_code == 3) << made.err;

  Encrypted out;
  out.file = folium_testing::read_file(dir / "out.pdf");
  auto shown = folium_testing::qpdf_json(dir / "out.pdf", {"--json-key=qpdf", "--password=" + json_password},
                                         folium_testing::QpdfWarnings::Accept);
  if (shown.is_null()) return out;
  auto objects = shown["qpdf"][1];
  auto trailer = objects["trailer"]["value"];
  out.id = json_string(trailer["/ID"][0], out.file, "/ID");
  out.dict =
      dict_from_json(objects["obj:" + trailer["/Encrypt"].get<std::string>()]["value"], out.file);
  for (auto& [key, obj] : objects.items()) {
    if (!obj.contains("value") || !obj["value"].contains("/Type") ||
        obj["value"]["/Type"] != "/Page")
      continue;
    std::string ref = obj["value"]["/Contents"];
    out.content_number = static_cast<std::uint32_t>(std::stoul(ref));
    out.content_length = objects["obj:" + ref]["stream"]["dict"]["/Length"];
  }
  return out;
}

// The stored bytes of the content stream, cut from the encrypted file.
inline folium_crypt::Bytes raw_content(const Encrypted& e) {
  std::string header(1, '\n');
  header += std::to_string(e.content_number);
  header += " 0 obj";
  std::size_t at = e.file.find(header);
  if (at == std::string::npos) return {};
  at = e.file.find("stream\n", at);
  if (at == std::string::npos || at + 7 + e.content_length > e.file.size()) return {};
  return bytes(std::string_view(e.file).substr(at + 7, e.content_length));
}

// The file key qpdf reports for `password`, as hex, and whether qpdf took it as the owner's.
struct QpdfKey {
  std::string key;
  bool owner = false;
};

inline QpdfKey qpdf_key(const Encrypted& e, const std::string& password) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "f.pdf", e.file);
  auto r = qpdf({"--show-encryption-key", "--password=" + password, "--show-encryption",
                 (dir / "f.pdf").string()});
  QpdfKey k;
  std::size_t at = r.out.find("Encryption key = ");
  if (at != std::string::npos) k.key = r.out.substr(at + 17, r.out.find('\n', at) - at - 17);
  k.owner = r.out.find("Supplied password is owner password") != std::string::npos;
  return k;
}

}  // namespace crypt_test
