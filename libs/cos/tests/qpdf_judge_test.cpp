// qpdf reads the same literal strings, hexadecimal strings and names; its JSON view of
// each value must agree with ours.
#include <gtest/gtest.h>

#include "folium/cos/parser.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/testing/hex.hpp"
#include "folium/testing/tools.hpp"

using namespace folium_cos;
using namespace folium_cos::object;

namespace {

// Lower-case, as qpdf's JSON writes a string's bytes.
std::string lower_hex(std::string_view bytes) {
  return folium_testing::hex(bytes, folium_testing::HexDigits::Lower);
}

// qpdf writes the bytes of names as they are, which need not be UTF-8, so its JSON is read
// by hand rather than by a JSON parser.
// The content of a JSON string literal (the text between its quotes).
std::string json_unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out.push_back(s[i]);
      continue;
    }
    const char e = s[++i];
    // JSON's one-letter escapes of control characters; \" \\ and \/ give the letter itself.
    static constexpr std::string_view letters = "nrtbf";
    static constexpr std::string_view controls = "\n\r\t\b\f";
    if (const std::size_t at = letters.find(e); at != std::string_view::npos) {
      out.push_back(controls[at]);
    } else if (e == 'u') {
      folium_cos::utf8::append_utf8(
          out, static_cast<char32_t>(std::stoul(std::string(s.substr(i + 1, 4)), nullptr, 16)));
      i += 4;
    } else {
      out.push_back(e);
    }
  }
  return out;
}

// Values of the keys /K0, /K1, ... of object 1 as qpdf's JSON shows them, one per line.
std::map<std::string, std::string> qpdf_values(const std::string& json) {
  std::map<std::string, std::string> out;
  std::size_t at = 0;
  while ((at = json.find("\"/K", at)) != std::string::npos) {
    const std::size_t key_end = json.find('"', at + 1);
    const std::size_t line_end = json.find('\n', key_end);
    std::string value = json.substr(key_end + 3, line_end - key_end - 3);
    if (!value.empty() && value.back() == ',') value.pop_back();
    out[json.substr(at + 1, key_end - at - 1)] = value;
    at = line_end;
  }
  return out;
}

}  // namespace

TEST(QpdfJudge, StringsAndNamesReadAlike) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::vector<std::string> values = {
      "(a(b)c)",
      "(\\101\\7x)",
      "(\\777)",
      "(a\\q)",
      "(ab\\\ncd)",
      "(a\r\nb)",
      "(a\rb)",
      "(\\0053\\r\\n\\t\\b\\f)",
      "(\\(\\))",
      "(\\\\)",
      "(x\\\r\ny)",
      "<ABC>",
      "<48 65 6C\n6C 6F>",
      "<FEFF00e9>",
      "<FEFFD83DDE00>",
      "<>",
      "()",
      "(\xe9t\xe9)",
      "/A#42",
      "/a#20b",
      "/#e9t#C3#A9",
      "/Type",
      "/A;B",
      "(\\1234)",
      "(\\08)",
  };
  std::string dict = "<<";
  for (std::size_t i = 0; i < values.size(); ++i)
    dict += " /K" + std::to_string(i) + " " + values[i];
  dict += " >>";
  const std::string pdf = "%PDF-1.4\n1 0 obj\n" + dict +
                          "\nendobj\n2 0 obj\n<< /Type /Catalog >>\nendobj\n"
                          "trailer << /Root 2 0 R >>\n%%EOF\n";
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", pdf);
  const auto r =
      folium_testing::run_tool({"qpdf", "--json=2", "--json-key=qpdf", (dir / "in.pdf").string()});
  ASSERT_NE(r.exit_code, 2) << r.err;
  const auto theirs = qpdf_values(r.out);
  ASSERT_EQ(theirs.size(), values.size()) << r.out;

  parser::Lexer lx(dict);
  const auto ours = lx.object();
  ASSERT_TRUE(ours.has_value()) << ours.error().message();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string key = "K" + std::to_string(i);
    const Object* v = ours->as_dict()->get(key);
    ASSERT_NE(v, nullptr) << key;
    const std::string& q = theirs.at("/" + key);
    ASSERT_GE(q.size(), 2u) << q;
    const std::string inner = json_unescape(std::string_view(q).substr(1, q.size() - 2));
    if (const PdfString* s = v->as_string()) {
      if (inner.starts_with("b:")) {
        EXPECT_EQ("b:" + lower_hex(s->bytes), inner) << values[i];
      } else {
        EXPECT_EQ("u:" + s->to_text(), inner) << values[i];
      }
    } else if (const auto n = v->as_name()) {
      EXPECT_EQ("/" + std::string(*n), inner) << values[i];
    } else {
      ADD_FAILURE() << values[i] << " read as neither string nor name";
    }
  }
}
