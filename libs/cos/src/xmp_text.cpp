// XMP properties edited as text, and PDF dates as ISO 8601.

#include "folium/cos/xmp_text.hpp"

#include "folium/cos/xml_text.hpp"

namespace folium_cos::xmp_text {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// Whether `name` is written as an attribute quoted by `quote`; its value, when the closing
// quote follows, goes to `out`.
bool attribute(std::string_view packet, std::string_view name, char quote,
               std::optional<std::string>& out) {
  std::string opening(name);
  opening.push_back('=');
  opening.push_back(quote);
  const std::size_t at = packet.find(opening);
  if (at == std::string_view::npos) return false;
  const std::size_t start = at + opening.size();
  const std::size_t end = packet.find(quote, start);
  // Without a closing quote `out` stays empty but the attribute still counts as found, so property
  // returns nothing and does not try the element form.
  if (end != std::string_view::npos)
    out = xml_text::unescaped(packet.substr(start, end - start));
  return true;
}

// The text of the list item `content` holds in the default language, else of its first item;
// `content` itself when it holds no item.
std::optional<std::string_view> item_text(std::string_view content) {
  std::optional<std::string_view> first;
  for (std::size_t item = content.find("<rdf:li"); item != std::string_view::npos;
       item = content.find("<rdf:li", item + 1)) {
    const std::size_t tag_end = content.find('>', item);
    if (tag_end == std::string_view::npos) break;
    const std::size_t item_end = content.find("</rdf:li>", tag_end + 1);
    if (item_end == std::string_view::npos) break;
    const std::string_view text = content.substr(tag_end + 1, item_end - tag_end - 1);
    const std::string_view tag = content.substr(item, tag_end - item);
    // The default language wins wherever it stands: with an "en" item A followed by an "x-default"
    // item B, the result is B. Without such an item the loop runs on and the first text is used.
    if (tag.find("xml:lang=\"x-default\"") != std::string_view::npos ||
        tag.find("xml:lang='x-default'") != std::string_view::npos)
      return text;
    if (!first) first = text;
  }
  // Tells plain content from a list that is cut off. When an item starts but none is complete,
  // `first` is empty and the caller gets no value instead of raw markup.
  if (content.find("<rdf:li") == std::string_view::npos) return content;
  return first;
}

std::optional<std::string> element(std::string_view packet, std::string_view name) {
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  const std::size_t at = packet.find(open);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + open.size();
  const std::size_t end = packet.find(close, start);
  if (end == std::string_view::npos) return std::nullopt;
  const auto text = item_text(packet.substr(start, end - start));
  if (!text) return std::nullopt;
  // Trimming comes before unescaping, so white space that only appears through unescaping is kept.
  return xml_text::unescaped(trim(*text));
}

// Where the element `name` starts at or after `from` ("<name" followed by the end of the
// name), or npos.
std::size_t element_start(std::string_view text, std::string_view name, std::size_t from) {
  const std::string open = "<" + std::string(name);
  for (std::size_t at = text.find(open, from); at != std::string_view::npos;
       at = text.find(open, at + 1)) {
    const std::size_t next = at + open.size();
    // The character after the name must end it; otherwise a search for xmp:Create would stop at
    // xmp:CreateDate.
    if (next < text.size() && (is_space(text[next]) || text[next] == '>' || text[next] == '/'))
      return at;
  }
  return std::string_view::npos;
}

// The first rdf:Description start tag: where it starts and where its ">" is.
struct Tag {
  std::size_t start = std::string_view::npos;
  std::size_t close = std::string_view::npos;
  // Tests the end and not the start: a tag that begins but has no ">" leaves `start` set, yet
  // there is no place to insert anything.
  bool empty() const { return close == std::string_view::npos; }
};

Tag description(std::string_view text) {
  Tag tag;
  tag.start = element_start(text, "rdf:Description", 0);
  if (tag.start == std::string_view::npos) return tag;
  tag.close = text.find('>', tag.start);
  return tag;
}

}  // namespace

// The attribute form is tried before the element form, and double quotes before single ones; the
// first form found decides the result.
std::optional<std::string> property(std::string_view packet, std::string_view name) {
  std::optional<std::string> out;
  for (char quote : {'"', '\''})
    if (attribute(packet, name, quote, out)) return out;
  return element(packet, name);
}

// Removes every occurrence it can delimit, in both forms. At a piece with no end, the loop for
// that form stops and leaves the rest of the text as it is.
std::string without_property(std::string_view packet, std::string_view name) {
  std::string out(packet);
  // Element form: <name ...>...</name> or <name .../>.
  const std::string close = "</" + std::string(name) + ">";
  // The search resumes at the same index, because the erase has moved the following text there.
  for (std::size_t at = element_start(out, name, 0); at != std::string::npos;
       at = element_start(out, name, at)) {
    const std::size_t tag_end = out.find('>', at);
    if (tag_end == std::string::npos) break;
    std::size_t end = tag_end + 1;
    // A self-closing tag ends at its own ">"; any other is removed together with its content and
    // end tag.
    if (out[tag_end - 1] != '/') {
      const std::size_t closing = out.find(close, tag_end);
      if (closing == std::string::npos) break;
      end = closing + close.size();
    }
    out.erase(at, end - at);
  }
  // Attribute form: a white space, name="..." or name='...'.
  const std::string attribute = std::string(name) + "=";
  for (std::size_t at = out.find(attribute); at != std::string::npos; at = out.find(attribute, at)) {
    // The white space before the name shows that it is a whole attribute name and not the tail of
    // a longer one. It also guarantees that at - 1 exists for the erase below.
    if (at == 0 || !is_space(out[at - 1]) || at + attribute.size() >= out.size()) {
      ++at;
      continue;
    }
    const char quote = out[at + attribute.size()];
    if (quote != '"' && quote != '\'') {
      ++at;
      continue;
    }
    const std::size_t end = out.find(quote, at + attribute.size() + 1);
    if (end == std::string::npos) break;
    // Removes the white space before the name through the closing quote. In a x="1" b, at is 2 and
    // end is 6, so 6 characters go from index 1 and "a b" remains. Stepping back by one then lets
    // the search see the white space before the next attribute.
    out.erase(at - 1, end + 2 - at);
    --at;
  }
  return out;
}

// `inner` and `uri` are inserted as they stand, so the caller must have escaped them, as
// stamp_metadata_date does with the date. Returns nothing when the packet has a document type
// declaration or no complete rdf:Description start tag.
std::optional<std::string> with_property(std::string_view packet, std::string_view name,
                                         std::string_view uri, std::string_view inner) {
  if (packet.find("<!DOCTYPE") != std::string_view::npos) return std::nullopt;
  // Old values go first, in either form, so that the packet does not end up with the property
  // twice. The tag is located afterwards because the removal shifts positions.
  std::string out = without_property(packet, name);
  Tag tag = description(out);
  if (tag.empty()) return std::nullopt;
  const std::size_t colon = name.find(':');
  if (colon != std::string_view::npos) {
    const std::string declaration = "xmlns:" + std::string(name.substr(0, colon)) + "=";
    const std::size_t declared = out.find(declaration);
    // A prefix declaration counts only if it starts before the end of the description tag; one
    // further on does not cover the new element.
    if (declared == std::string::npos || declared > tag.close) {
      // In a self-closing tag the declaration has to go before the slash.
      const std::size_t at = out[tag.close - 1] == '/' ? tag.close - 1 : tag.close;
      const std::string added = " " + declaration + "\"" + std::string(uri) + "\"";
      out.insert(at, added);
      // The insertion pushed the end of the tag to the right, and the code below still needs its
      // position.
      tag.close += added.size();
    }
  }
  const std::string element = "<" + std::string(name) + ">" + std::string(inner) + "</" +
                              std::string(name) + ">";
  if (out[tag.close - 1] == '/') {
    // A self-closing description has no content to insert into, so its two closing characters
    // become an open tag, the element and an end tag.
    out.replace(tag.close - 1, 2, ">\n" + element + "\n</rdf:Description>");
  } else {
    out.insert(tag.close + 1, "\n" + element);
  }
  return out;
}

// Accepts a date cut short after the year: D:2024 gives 2024-01-01T00:00:00Z, and
// D:20240131093000+01'00' gives 2024-01-31T09:30:00+01:00. Fewer than four leading digits give
// nothing.
std::optional<std::string> iso_date(std::string_view pdf_date) {
  std::string_view text = trim(pdf_date);
  while (text.starts_with("D:")) text.remove_prefix(2);
  if (text.empty()) return std::nullopt;
  std::size_t run = 0;
  while (run < text.size() && is_digit(text[run])) ++run;
  if (run < 4) return std::nullopt;
  const std::string_view digits = text.substr(0, run);
  auto field = [&](std::size_t at, std::string_view fallback) {
    // A field needs both of its digits; a single one left at the end is dropped in favour of the
    // fallback.
    return at + 2 <= digits.size() ? std::string(digits.substr(at, 2)) : std::string(fallback);
  };
  std::string out = std::string(digits.substr(0, 4)) + "-" + field(4, "01") + "-" + field(6, "01") +
                    "T" + field(8, "00") + ":" + field(10, "00") + ":" + field(12, "00");
  const char sign = run < text.size() ? text[run] : '\0';
  // A date without a signed offset is taken as UTC, whether it ends in Z or names no zone.
  if (sign != '+' && sign != '-') return out + "Z";
  std::string zone;
  // Only digits are kept, so +05'30' and +0530 both come out as +05:30.
  for (char c : text.substr(run + 1))
    if (is_digit(c)) zone.push_back(c);
  const std::string hours = zone.size() >= 2 ? zone.substr(0, 2) : "00";
  const std::string minutes = zone.size() >= 4 ? zone.substr(2, 2) : "00";
  return out + sign + hours + ":" + minutes;
}

}  // namespace folium_cos::xmp_text
