// Data files imported into an XFA form: their text by byte-order mark and XML declaration,
// the refusals, and whether they hold XFA data.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "folium/engine/data_text.hpp"

namespace folium_engine::test {
namespace data_files_test {

const std::string kBom = "\xEF\xBB\xBF";

// What decoding gives, as one text: "text:" and the UTF-8, "fdf", or "refused:" and why.
std::string decoded(const std::string& bytes) {
  const auto d = decode_data_file(bytes);
  if (!d) return "refused: " + d.error().message();
  if (std::holds_alternative<FdfFile>(*d)) return "fdf";
  return "text: " + std::get<std::string>(*d);
}

std::string unsupported(const std::string& shown) {
  return "refused: the data file's encoding \"" + shown +
         "\" is not supported (UTF-8, UTF-16 and ISO-8859-1 are)";
}
const std::string kNotText = "refused: the data file is not UTF-8, UTF-16 or ISO-8859-1 text";

TEST(DecodeDataFile, TextByMarkAndDeclaration) {
  struct Row {
    std::string bytes;
    std::string want;
  };
  const std::string latin_decl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
  const std::string long_decl = "<?xml version=\"1.0\"" + std::string(240, ' ');
  const std::vector<Row> rows = {
      // UTF-8 text declared Latin-1 is read byte for byte: é becomes Ã©.
      {latin_decl + "<d>\xC3\xA9</d>", "text: " + latin_decl + "<d>\xC3\x83\xC2\xA9</d>"},
      {kBom + latin_decl + "<d>\xC3\xA9</d>", unsupported("iso-8859-1")},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><d>\x80\x9F\xE9</d>",
       "text: <?xml version=\"1.0\" encoding=\"windows-1252\"?><d>\xC2\x80\xC2\x9F\xC3\xA9</d>"},
      {"<d>\xE9</d>", kNotText},
      {kBom + "<d>\xC3\xA9</d>", "text: <d>\xC3\xA9</d>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><d/>",
       "text: <?xml version=\"1.0\" encoding=\"UTF-8\"?><d/>"},
      // A space before the sign is no declaration: the text stands, or is not text.
      {"<?xml version=\"1.0\" encoding =\"Shift_JIS\"?><d/>",
       "text: <?xml version=\"1.0\" encoding =\"Shift_JIS\"?><d/>"},
      {"<?xml version=\"1.0\" encoding =\"latin1\"?><d>\xE9</d>", kNotText},
      // White space before the declaration is skipped; the name is trimmed and lowered.
      {" \n\t<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><d/>", unsupported("shift_jis")},
      {"<?xml version=\"1.0\" encoding=\" Latin1 \"?><d>\xE9</d>",
       "text: <?xml version=\"1.0\" encoding=\" Latin1 \"?><d>\xC3\xA9</d>"},
      // The name is shown as data: its quotes and control characters escaped.
      {"<?xml version=\"1.0\" encoding='x\"y\x01'?><d/>", unsupported("x\\\"y\\u{1}")},
      {"<?xml version=\"1.0\" encoding=\"koi8?><d/>", unsupported("koi8")},
      {"<?xml version=\"1.0\" encoding=?><d/>", "text: <?xml version=\"1.0\" encoding=?><d/>"},
      // A declaration that ends past byte 256 counts as none.
      {long_decl + " encoding=\"Shift_JIS\"?><d/>",
       "text: " + long_decl + " encoding=\"Shift_JIS\"?><d/>"},
      {long_decl + " encoding=\"latin1\"?><d>\xE9</d>", kNotText},
      {std::string(200, ' ') + "<?xml encoding=\"latin1\"?><d>\xE9</d>",
       "text: " + std::string(200, ' ') + "<?xml encoding=\"latin1\"?><d>\xC3\xA9</d>"},
      // UTF-16 with its mark.
      {std::string("\xFF\xFE<\0d\0/\0>\0", 10), "text: <d/>"},
      {std::string("\xFE\xFF\0<\0d\0/\0>", 10), "text: <d/>"},
      {"\xFF\xFE\x41", kNotText},
      {"%FDF-1.2\n", "fdf"},
      {"%FD", "text: %FD"},
  };
  for (const Row& r : rows) EXPECT_EQ(decoded(r.bytes), r.want) << r.bytes.substr(0, 80);
}

TEST(DecodeDataFile, ADeclarationCutInsideACharacterCountsAsNone) {
  // Byte 256 is the second byte of "é" inside the declaration: no encoding is declared.
  const std::string head = "<?xml version=\"1.0\" v=\"" + std::string(232, 'a');
  ASSERT_EQ(head.size(), 255u);
  const std::string text = head + "\xC3\xA9\" encoding=\"Shift_JIS\"?><d/>";
  EXPECT_EQ(decoded(text), "text: " + text);
  EXPECT_EQ(declared_encoding(text), std::nullopt);
  EXPECT_EQ(declared_encoding("\xEF\xBB\xBF\r\n<?xml encoding='UTF-16'?>"), "utf-16");
}

TEST(IsXfaDataFile, ByTheRoot) {
  EXPECT_TRUE(is_xfa_data_file("<?xml version=\"1.0\"?><form1/>"));
  EXPECT_FALSE(is_xfa_data_file("<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"/>"));
  EXPECT_FALSE(is_xfa_data_file(""));
}

}  // namespace data_files_test
}  // namespace folium_engine::test
