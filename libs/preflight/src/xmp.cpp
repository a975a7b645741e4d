// XMP properties by text search, XML entities, PDF dates and the packet written for PDF/A.

#include "folium/preflight/xmp.hpp"

#include <array>
#include <cctype>

#include "folium/cos/xml_text.hpp"

namespace folium_preflight::xmp {

namespace {

using folium_cos::document::Document;
using folium_cos::object::Object;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether `name` is written as an attribute quoted by `quote`; its value, when the closing
// quote follows, goes to `out`.
bool attribute(std::string_view xmp, std::string_view name, char quote,
               std::optional<std::string>& out) {
  std::string opening(name);
  opening.push_back('=');
  opening.push_back(quote);
  const std::size_t at = xmp.find(opening);
  if (at == std::string_view::npos) return false;
  const std::size_t start = at + opening.size();
  const std::size_t end = xmp.find(quote, start);
  if (end != std::string_view::npos) out = unescape(xmp.substr(start, end - start));
  return true;
}

std::optional<std::string> element(std::string_view xmp, std::string_view name) {
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  const std::size_t at = xmp.find(open);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + open.size();
  const std::size_t end = xmp.find(close, start);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view content = xmp.substr(start, end - start);
  const std::size_t item = content.find("<rdf:li");
  if (item == std::string_view::npos) return unescape(trim(content));
  const std::size_t tag_end = content.find('>', item);
  if (tag_end == std::string_view::npos) return std::nullopt;
  const std::size_t item_end = content.find("</rdf:li>", tag_end + 1);
  if (item_end == std::string_view::npos) return std::nullopt;
  return unescape(trim(content.substr(tag_end + 1, item_end - tag_end - 1)));
}

}  // namespace

std::string esc(std::string_view text) { return folium_cos::xml_text::escaped(text); }

std::string unescape(std::string_view text) { return folium_cos::xml_text::unescaped(text); }

std::optional<std::string> info(const Document& doc, std::string_view key) {
  const Object* entry = doc.trailer.get("Info");
  if (!entry) return std::nullopt;
  const auto resolved = doc.resolve(*entry);
  const auto* dict = resolved->dict_view();
  if (!dict) return std::nullopt;
  const Object* value = dict->get(key);
  if (!value) return std::nullopt;
  const auto text = doc.resolve(*value);
  const auto* string = text->as_string();
  if (!string) return std::nullopt;
  std::string out = string->to_text();
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> value(std::string_view xmp, std::string_view name) {
  std::optional<std::string> out;
  for (char quote : {'"', '\''})
    if (attribute(xmp, name, quote, out)) return out;
  return element(xmp, name);
}

std::optional<std::string> iso_date(std::string_view pdf_date) {
  std::string_view text = trim(pdf_date);
  while (text.starts_with("D:")) text.remove_prefix(2);
  if (text.empty()) return std::nullopt;
  std::size_t run = 0;
  while (run < text.size() && is_digit(text[run])) ++run;
  if (run < 4) return std::nullopt;
  const std::string_view digits = text.substr(0, run);
  auto field = [&](std::size_t at, std::string_view fallback) {
    return at + 2 <= digits.size() ? std::string(digits.substr(at, 2)) : std::string(fallback);
  };
  std::string out = std::string(digits.substr(0, 4)) + "-" + field(4, "01") + "-" + field(6, "01") +
                    "T" + field(8, "00") + ":" + field(10, "00") + ":" + field(12, "00");
  const char sign = run < text.size() ? text[run] : '\0';
  if (sign != '+' && sign != '-') return out + "Z";
  std::string zone;
  for (char c : text.substr(run + 1))
    if (is_digit(c)) zone.push_back(c);
  const std::string hours = zone.size() >= 2 ? zone.substr(0, 2) : "00";
  const std::string minutes = zone.size() >= 4 ? zone.substr(2, 2) : "00";
  return out + sign + hours + ":" + minutes;
}

std::string packet(const Document& doc, unsigned part) {
  struct Line {
    std::string_view key;
    std::string_view before;
    std::string_view after;
    bool date;
  };
  static constexpr std::array<Line, 8> kLines{{
      {"Title", "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">",
       "</rdf:li></rdf:Alt></dc:title>", false},
      {"Author", "   <dc:creator><rdf:Seq><rdf:li>", "</rdf:li></rdf:Seq></dc:creator>", false},
      {"Subject", "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">",
       "</rdf:li></rdf:Alt></dc:description>", false},
      {"Keywords", "   <pdf:Keywords>", "</pdf:Keywords>", false},
      {"Producer", "   <pdf:Producer>", "</pdf:Producer>", false},
      {"Creator", "   <xmp:CreatorTool>", "</xmp:CreatorTool>", false},
      {"CreationDate", "   <xmp:CreateDate>", "</xmp:CreateDate>", true},
      {"ModDate", "   <xmp:ModifyDate>", "</xmp:ModifyDate>", true},
  }};
  std::string properties;
  for (const Line& line : kLines) {
    const auto entry = info(doc, line.key);
    if (!entry) continue;
    const auto value = line.date ? iso_date(*entry) : std::optional<std::string>(esc(*entry));
    if (!value) continue;
    properties.append(line.before).append(*value).append(line.after).push_back('\n');
  }
  const std::array<std::string, 14> lines{
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>",
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">",
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">",
      "<rdf:Description rdf:about=\"\"",
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"",
      "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"",
      "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"",
      "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">",
      "<pdfaid:part>" + std::to_string(part) + "</pdfaid:part>",
      "<pdfaid:conformance>B</pdfaid:conformance>",
      properties + "  </rdf:Description>",
      "</rdf:RDF>",
      "</x:xmpmeta>",
      "<?xpacket end=\"w\"?>",
  };
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out.append(lines[i]);
  }
  return out;
}

}  // namespace folium_preflight::xmp
