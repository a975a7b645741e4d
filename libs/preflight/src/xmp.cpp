// XMP properties by text search, XML entities, PDF dates and the packet written for PDF/A.

#include "folium/preflight/xmp.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "folium/cos/xml_text.hpp"
#include "folium/cos/xmp_text.hpp"

namespace folium_preflight::xmp {

namespace {

using folium_cos::document::Document;
using folium_cos::object::Object;

// Takes text out of a document's Info dictionary and puts it into XMP, either by patching an
// existing packet property by property or by building a whole new packet. Both routes read entries
// through `info`, then trim them or turn PDF dates into ISO dates. Packets are searched as raw
// text rather than parsed, so values are escaped before they go into packet text and unescaped
// before they are compared. The functions share no mutable state and leave the document unchanged.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's characters, so it must not outlive them. Text made only
// of whitespace ends as an empty view, because both loops test for empty before touching an end.
std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string esc(std::string_view text) { return folium_cos::xml_text::escaped(text); }

std::string unescape(std::string_view text) { return folium_cos::xml_text::unescaped(text); }

// A missing Info, a missing key, a value that is not a string and an empty string all come back as
// nullopt, so callers have one case to skip. A string of blanks is not empty here and is returned
// untrimmed.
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
  return folium_cos::xmp_text::property(xmp, name);
}

std::optional<std::string> iso_date(std::string_view pdf_date) {
  return folium_cos::xmp_text::iso_date(pdf_date);
}

// Gives the text the packet should hold for an Info entry, not yet escaped. Only the date form can
// yield nullopt, when the entry does not convert; other forms always give a string, possibly an
// empty one.
std::optional<std::string> expected_value(const InfoPair& pair, std::string_view entry) {
  if (pair.form == Form::Date) return iso_date(entry);
  return std::string(trim(entry));
}

// Lists the namespace URIs that the packet declares and uses but that are neither predefined nor
// described by a namespaceURI in the packet itself. The result holds unescaped URIs, each once, in
// order of first declaration.
std::vector<std::string> undescribed_schemas(std::string_view packet) {
  // The comparison is exact, so a URI that differs only in a final slash or '#' does not count as
  // predefined.
  static constexpr std::array<std::string_view, 32> kPredefined{
      "http://purl.org/dc/elements/1.1/", "http://ns.adobe.com/xap/1.0/",
      "http://ns.adobe.com/xap/1.0/rights/", "http://ns.adobe.com/xap/1.0/mm/",
      "http://ns.adobe.com/xap/1.0/bj/", "http://ns.adobe.com/xap/1.0/t/pg/",
      "http://ns.adobe.com/xmp/1.0/DynamicMedia/", "http://ns.adobe.com/pdf/1.3/",
      "http://ns.adobe.com/photoshop/1.0/", "http://ns.adobe.com/camera-raw-settings/1.0/",
      "http://ns.adobe.com/exif/1.0/", "http://ns.adobe.com/exif/1.0/aux/",
      "http://ns.adobe.com/tiff/1.0/", "http://www.aiim.org/pdfa/ns/id/",
      "http://www.aiim.org/pdfa/ns/extension/", "http://www.aiim.org/pdfa/ns/schema#",
      "http://www.aiim.org/pdfa/ns/property#", "http://www.aiim.org/pdfa/ns/type#",
      "http://www.aiim.org/pdfa/ns/field#", "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#",
      "http://ns.adobe.com/xap/1.0/sType/ResourceRef#", "http://ns.adobe.com/xap/1.0/sType/Version#",
      "http://ns.adobe.com/xap/1.0/sType/Job#", "http://ns.adobe.com/xap/1.0/sType/Dimensions#",
      "http://ns.adobe.com/xap/1.0/sType/Font#", "http://ns.adobe.com/xap/1.0/g/",
      "http://ns.adobe.com/xap/1.0/g/img/", "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
      "adobe:ns:meta/", "http://www.w3.org/XML/1998/namespace",
      "http://ns.adobe.com/xmp/Identifier/qual/1.0/", "http://ns.adobe.com/xap/1.0/sType/ManifestItem#",
  };
  std::vector<std::string> out;
  constexpr std::string_view kDeclare = "xmlns:";
  for (std::size_t at = packet.find(kDeclare); at != std::string_view::npos;
       at = packet.find(kDeclare, at + 1)) {
    const std::size_t eq = packet.find('=', at);
    if (eq == std::string_view::npos || eq + 1 >= packet.size()) break;
    // For `xmlns:ex="urn:x"` at position 0, eq is 8 and the prefix is the two characters from 6,
    // "ex". The opening quote is at 9 and the closing one at 15, so the URI is the five characters
    // from 10, "urn:x".
    const std::string prefix(trim(packet.substr(at + kDeclare.size(), eq - at - kDeclare.size())));
    const char quote = packet[eq + 1];
    const std::size_t end = packet.find(quote, eq + 2);
    if ((quote != '"' && quote != '\'') || end == std::string_view::npos || prefix.empty()) continue;
    const std::string uri = unescape(packet.substr(eq + 2, end - eq - 2));
    // The second search keeps a URI declared several times, perhaps under different prefixes, from
    // being reported twice.
    if (std::ranges::find(kPredefined, uri) != kPredefined.end() ||
        std::ranges::find(out, uri) != out.end())
      continue;
    // Used: an element or an attribute of that prefix (its declaration is neither).
    bool used = packet.find("<" + prefix + ":") != std::string_view::npos;
    // An attribute name follows whitespace, so " ex:" finds a use, while in "xmlns:ex=" the prefix
    // follows a colon and is not counted.
    for (const char before : {' ', '\n', '\t', '\r'})
      used = used || packet.find(std::string(1, before) + prefix + ":") != std::string_view::npos;
    if (!used) continue;
    // The packet holds the URI in escaped form, so it is escaped again before the text search; a
    // raw '&' would not match "&amp;".
    const std::string escaped = esc(uri);
    const bool described = packet.find("namespaceURI>" + escaped + "<") != std::string_view::npos ||
                           packet.find("namespaceURI=\"" + escaped + "\"") != std::string_view::npos;
    if (!described) out.push_back(uri);
  }
  return out;
}

// Works on a copy of the packet and returns it only when every needed property could be written.
// One failed write gives nullopt, so the caller never receives a half-corrected packet.
std::optional<std::string> identified(const Document& doc, std::string_view existing,
                                      unsigned part) {
  std::string out(existing);
  // `out` is replaced only after a successful revision, and each later call builds on the result
  // of the earlier ones.
  auto set = [&](std::string_view name, std::string_view uri, const std::string& inner) {
    auto revised = folium_cos::xmp_text::with_property(out, name, uri, inner);
    if (!revised) return false;
    out = std::move(*revised);
    return true;
  };
  constexpr std::string_view kId = "http://www.aiim.org/pdfa/ns/id/";
  if (!set("pdfaid:conformance", kId, "B") || !set("pdfaid:part", kId, std::to_string(part)))
    return std::nullopt;
  for (const InfoPair& pair : kInfoPairs) {
    const auto entry = info(doc, pair.key);
    if (!entry) continue;
    const auto wanted = expected_value(pair, *entry);
    // A property missing from the packet reads as nullopt, which differs from any wanted text, so
    // it gets written. With the Info title " Report " and "Report" in the packet, the two agree
    // after trimming and the packet is left alone.
    if (!wanted || value(out, pair.property) == wanted) continue;
    std::string inner = esc(*wanted);
    // The wrapping comes after escaping, so the markup stays markup while the value stays text:
    // "Q&A" becomes an rdf:li holding "Q&amp;A".
    if (pair.form == Form::Alt)
      inner = "<rdf:Alt><rdf:li xml:lang=\"x-default\">" + inner + "</rdf:li></rdf:Alt>";
    if (pair.form == Form::Seq) inner = "<rdf:Seq><rdf:li>" + inner + "</rdf:li></rdf:Seq>";
    if (!set(pair.property, pair.uri, inner)) return std::nullopt;
  }
  return out;
}

// Builds a complete packet from the Info entries and the given part, with conformance fixed at B.
// Entries that are absent, and dates that do not convert, leave out their whole element rather
// than writing an empty one.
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
    const auto value = line.date ? iso_date(*entry) : std::optional<std::string>(esc(trim(*entry)));
    if (!value) continue;
    properties.append(line.before).append(*value).append(line.after).push_back('\n');
  }
  // The prefixes used in the property lines must be declared here, on the rdf:Description element.
  // Each property already ends with a newline, so the closing tag starts its own line, with or
  // without properties before it.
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
