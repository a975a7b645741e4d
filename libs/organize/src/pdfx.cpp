// Reading and carrying the print-exchange identity of a document.

#include "folium/organize/pdfx.hpp"

#include <algorithm>

#include "folium/cos/utf8.hpp"
#include "folium/cos/xml_text.hpp"
#include "folium/organize/info.hpp"
#include "src/objects.hpp"

namespace folium_organize::pdfx {
namespace {

using folium_cos::object::Dict;
using folium_cos::object::PdfString;

std::string bytes_of(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The match is exact and case-sensitive: "True" passes, while "true" or " True" gives nullopt,
// which callers treat as no statement at all.
std::optional<std::string> trapped_text(std::string_view text) {
  if (text == "True" || text == "False" || text == "Unknown") return std::string(text);
  return std::nullopt;
}

// An entry holding nothing but white space counts as missing, which lets PrintStandard::of fall
// back to the XMP value. The result is a copy because the trimmed view points into the local text.
std::optional<std::string> trimmed_entry(const Document& doc, std::string_view key) {
  auto text = info(doc, key);
  if (!text) return std::nullopt;
  const std::string_view kept = folium_cos::utf8::trim_white_space(*text);
  if (kept.empty()) return std::nullopt;
  return std::string(kept);
}

}  // namespace

// Nothing here reports an error: whatever is absent or of the wrong type leaves its field unset.
// Where both the Info dictionary and the XMP state a value, Info wins.
PrintStandard PrintStandard::of(const Document& doc) {
  PrintStandard out;
  const std::optional<Dict> catalog = detail::catalog_dict(doc);
  if (catalog) {
    if (const Object* intents = catalog->get("OutputIntents")) {
      // Kept as found, possibly as a reference into doc, so carry needs this same document as its
      // source. The resolved contents go into intents, which is what same_as compares.
      out.output_intents = *intents;
      const auto list = doc.resolve(*intents);
      if (const auto* array = list->as_array()) {
        for (const Object& element : *array) {
          const auto resolved = doc.resolve(element);
          const Dict* d = resolved->dict_view();
          if (!d) continue;
          // A dictionary lacking some of the keys below still yields an intent, with those fields
          // left at their defaults; only elements that are not dictionaries are skipped.
          Intent intent;
          if (const auto s = d->name("S")) intent.subtype = std::string(*s);
          if (const Object* c = d->get("OutputConditionIdentifier")) {
            const auto value = doc.resolve(*c);
            if (const auto* text = value->as_string()) intent.condition = text->bytes;
          }
          if (const Object* p = d->get("DestOutputProfile")) {
            const auto profile = doc.resolve(*p);
            if (const auto* stream = profile->as_stream()) {
              // A profile that fails to decode within MAX_PDFX_DECODED is represented by its
              // stored, still encoded bytes rather than left out.
              if (auto decoded = stream->decoded_within(MAX_PDFX_DECODED))
                intent.profile = std::move(*decoded);
              else
                intent.profile = stream->data.to_vec();
            }
          }
          out.intents.push_back(std::move(intent));
        }
      }
    }
  }
  std::optional<std::string> xmp;
  if (catalog) {
    if (const Object* m = catalog->get("Metadata")) {
      const auto metadata = doc.resolve(*m);
      if (const auto* stream = metadata->as_stream())
        if (auto decoded = stream->decoded_within(MAX_PDFX_DECODED))
          xmp = folium_cos::utf8::lossy_utf8(bytes_of(*decoded));
    }
  }
  // Says only that a metadata stream was found and decoded within the limit, not that it names a
  // print standard. carry writes a new packet only when this is set.
  out.has_xmp = xmp.has_value();
  if (const Object* entry = doc.trailer.get("Info")) {
    const auto resolved = doc.resolve(*entry);
    if (const Dict* d = resolved->dict_view())
      if (const Object* t = d->get("Trapped")) {
        // Both a name and a string are accepted here, held to the same three words.
        const auto value = doc.resolve(*t);
        if (const auto name = value->as_name())
          out.trapped = trapped_text(*name);
        else if (const auto* text = value->as_string())
          out.trapped = trapped_text(text->bytes);
      }
  }
  // The fallback also runs when Info holds an unrecognised word: "Yes" in Info with "False" in the
  // XMP gives "False".
  if (!out.trapped && xmp)
    if (auto value = xmp_value(*xmp, "pdf:Trapped")) out.trapped = trapped_text(*value);
  out.version = trimmed_entry(doc, "GTS_PDFXVersion");
  // Version and conformance fall back independently, so one may come from Info and the other from
  // the XMP.
  if (!out.version && xmp) out.version = xmp_value(*xmp, "pdfxid:GTS_PDFXVersion");
  out.conformance = trimmed_entry(doc, "GTS_PDFXConformance");
  if (!out.conformance && xmp) out.conformance = xmp_value(*xmp, "pdfxid:GTS_PDFXConformance");
  return out;
}

// output_intents and has_xmp stay out of the comparison: the first may hold object numbers that
// mean something only within their own document, the second tells how the identity was recorded,
// not what it is.
bool PrintStandard::same_as(const PrintStandard& other) const {
  return intents == other.intents && version == other.version &&
         conformance == other.conformance && trapped == other.trapped;
}

// The steps change target one after another, so an error from a later step leaves the earlier
// changes in place.
std::expected<void, OrganizeError> carry(Document& target, const Document* source,
                                         const PrintStandard& standard, RefMap object_map) {
  const auto root = target.root();
  if (!root) return std::unexpected(OrganizeError::no_page_tree());
  if (standard.output_intents) {
    // Checked before target is touched: the intents may refer to objects that only the source can
    // supply.
    if (!source)
      return std::unexpected(
          OrganizeError::of(OrganizeError::Kind::OutputIntentsSource));
    import::Copier copier(*source, target, std::move(object_map));
    // The copier starts from the map of objects already brought over, and the value is complete
    // before the catalog is opened for updating.
    Object copied = copier.copy_value(*standard.output_intents, std::nullopt);
    auto done = target.update_dict(root->num, root->gen,
                                   [&](Dict& d) { d.set("OutputIntents", std::move(copied)); });
    if (!done) return std::unexpected(OrganizeError::cos_error(done.error()));
  }
  // The version is the gate for the rest: without it no conformance, Trapped or metadata is
  // written, though the output intents above already are. It also makes the later dereference of
  // standard.version valid.
  if (!standard.version) return {};
  if (auto ok = set_info_entry(target, "GTS_PDFXVersion", Object(PdfString::text(*standard.version)));
      !ok)
    return std::unexpected(ok.error());
  if (standard.conformance)
    if (auto ok = set_info_entry(target, "GTS_PDFXConformance",
                                 Object(PdfString::text(*standard.conformance)));
        !ok)
      return std::unexpected(ok.error());
  if (standard.trapped)
    if (auto ok = set_info_entry(target, "Trapped", Object::name(*standard.trapped)); !ok)
      return std::unexpected(ok.error());
  if (standard.has_xmp) {
    Dict d;
    d.set("Type", Object::name("Metadata"));
    d.set("Subtype", Object::name("XML"));
    // packet takes the title from target's Info dictionary, so the title must be in place before
    // carry is called, as extract_listed_pages does. The new stream then takes the place of any
    // Metadata entry in the catalog.
    const std::string text = packet(target, standard, *standard.version);
    const auto made = target.add(Object(folium_cos::object::Stream::from_raw(
        std::move(d), std::vector<std::uint8_t>(text.begin(), text.end()))));
    auto done = target.update_dict(root->num, root->gen, [&](Dict& c) { c.set("Metadata", made); });
    if (!done) return std::unexpected(OrganizeError::cos_error(done.error()));
  }
  return {};
}

// Writes each property in the element form that xmp_value can find, so the values read back from
// the packet. Only the version line is unconditional.
std::string packet(const Document& target, const PrintStandard& standard,
                   std::string_view version) {
  std::string body;
  if (auto title = info(target, "Title");
      title && !folium_cos::utf8::trim_white_space(*title).empty())
    body += "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + esc(*title) +
            "</rdf:li></rdf:Alt></dc:title>\n";
  // Not escaped, since PrintStandard::of stores nothing here but one of three plain words.
  if (standard.trapped) body += "   <pdf:Trapped>" + *standard.trapped + "</pdf:Trapped>\n";
  body += "   <pdfxid:GTS_PDFXVersion>" + esc(version) + "</pdfxid:GTS_PDFXVersion>\n";
  if (standard.conformance)
    body += "   <pdfxid:GTS_PDFXConformance>" + esc(*standard.conformance) +
            "</pdfxid:GTS_PDFXConformance>\n";
  std::string out;
  // The three bytes in the begin attribute are the UTF-8 byte order mark, which tells a packet
  // scanner the encoding.
  out += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
  out += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
  out += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
  out += "<rdf:Description rdf:about=\"\"\n";
  out += "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n";
  out += "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n";
  out += "xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">\n";
  out += body;
  out += "  </rdf:Description>\n";
  out += "</rdf:RDF>\n";
  out += "</x:xmpmeta>\n";
  out += "<?xpacket end=\"w\"?>";
  return out;
}

// A plain text search, not an XML parse: the prefix must be spelled as in property, and an element
// is found only if its start tag has no attributes. The attribute form is tried first, with either
// quote. For pdf:Trapped="True" the opener is 13 characters long, so the value starts 13 past the
// match and ends before the next quote.
std::optional<std::string> xmp_value(std::string_view xmp, std::string_view property) {
  std::optional<std::string> raw;
  for (const char quote : {'"', '\''}) {
    const std::string opener = std::string(property) + "=" + quote;
    const std::size_t at = xmp.find(opener);
    if (at == std::string_view::npos) continue;
    const std::size_t from = at + opener.size();
    const std::size_t to = xmp.find(quote, from);
    // An unclosed quote ends the search at once; the element form is not tried.
    if (to == std::string_view::npos) return std::nullopt;
    raw = std::string(xmp.substr(from, to - from));
    break;
  }
  if (!raw) {
    const std::string start = "<" + std::string(property) + ">";
    const std::size_t at = xmp.find(start);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t from = at + start.size();
    const std::size_t to = xmp.find("</" + std::string(property) + ">", from);
    if (to == std::string_view::npos) return std::nullopt;
    raw = std::string(folium_cos::utf8::trim_white_space(xmp.substr(from, to - from)));
  }
  // Unescaping comes after the cut, so an escaped quote or angle bracket inside the value cannot
  // be taken for its end.
  std::string value = unescape(*raw);
  if (value.empty()) return std::nullopt;
  return value;
}

std::string esc(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = folium_cos::utf8::next_char(text, i);
    // Drops control characters other than tab, line feed and carriage return, since escaping
    // cannot make most of them legal in XML 1.0. The bytes "A", 0x01, "B" come out as "AB".
    const bool dropped = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
                         (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF;
    if (!dropped) kept.append(text.substr(start, i - start));
  }
  return folium_cos::xml_text::escaped(kept);
}

std::string unescape(std::string_view text) { return folium_cos::xml_text::unescaped(text); }

}  // namespace folium_organize::pdfx
