// Plain text and blank documents, file-kind sniffing, text decoding, and the page and
// information writers the image paths share.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "folium/cos/utf8.hpp"
#include "folium/create/create.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "code_pages.hpp"
#include "new_pages.hpp"

namespace folium_create {

using namespace folium_cos::object;

namespace {

// Recognises file kinds, decodes text bytes to UTF-8, and lays text out on pages set in Helvetica.
// from_text substitutes compatibility letters and refuses what still cannot be drawn, while
// from_text_escaped writes such characters as code points; both then hand over to set_text, which
// wraps lines, splits pages and writes the content streams. Pages go through NewPages in a fixed
// order: of finds the tree, add stores page objects, and finish links them into the tree. The last
// functions fill in the values for error messages.
bool starts(std::string_view bytes, std::string_view prefix) { return bytes.starts_with(prefix); }

// Reads four bytes, lowest first, so 28 00 00 00 gives 40. The caller must make sure that at + 4
// does not pass the end. The step through uint8_t keeps bytes from 0x80 up from being
// sign-extended.
std::uint32_t le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

bool image_signature(std::string_view b) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero bytes inside these signatures. As plain C strings they would end
  // at the first zero, and the second TIFF mark would shrink to the letters MM.
  if (starts(b, "\xFF\xD8"sv) || starts(b, "\x89PNG\r\n\x1A\n"sv) || starts(b, "II\x2A\x00"sv) ||
      starts(b, "MM\x00\x2A"sv) || starts(b, "GIF8"sv) ||
      starts(b, "\x00\x00\x00\x0CjP  \r\n\x87\n"sv) || starts(b, "\xFF\x4F\xFF\x51"sv))
    return true;
  // Two letters alone could also begin an ordinary text, so the header size at offset 14 must be a
  // known one too. Reading it needs 18 bytes.
  if (b.size() >= 18 && starts(b, "BM")) {
    const std::uint32_t header = le32(b, 14);
    for (std::uint32_t ok : {12u, 40u, 52u, 56u, 108u, 124u})
      if (header == ok) return true;
  }
  return false;
}

// Only the name is lowered, and only for ASCII letters, so the suffix must be passed in lower
// case.
bool ends_with_lower(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const auto tail = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// Decodes UTF-16 without its byte order mark. A lead surrogate waits in `lead` until the next unit
// shows whether it completes a pair; broken pairs become U+FFFD instead of stopping the decoding.
std::string utf16(std::string_view bytes, bool little) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  std::optional<char32_t> lead;
  const auto unit_at = [&](std::size_t at) -> char32_t {
    const auto a = static_cast<std::uint8_t>(bytes[at]);
    const auto b = static_cast<std::uint8_t>(bytes[at + 1]);
    return little ? (char32_t{b} << 8 | a) : (char32_t{a} << 8 | b);
  };
  // Stops before an odd last byte, leaving i below the size so that the check after the loop can
  // see it.
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit_at(i);
    if (lead) {
      if (u >= 0xDC00 && u <= 0xDFFF) {
        // For the pair D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
        folium_cos::utf8::append_utf8(out, 0x10000 + ((*lead - 0xD800) << 10) + (u - 0xDC00));
        lead.reset();
        continue;
      }
      // The waiting lead had no partner. It is replaced, and the current unit then goes on to the
      // tests below, so it is not lost and may itself be a new lead.
      folium_cos::utf8::append_utf8(out, 0xFFFD);
      lead.reset();
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      lead = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      folium_cos::utf8::append_utf8(out, 0xFFFD);
    } else {
      folium_cos::utf8::append_utf8(out, u);
    }
  }
  // A lone lead surrogate or an odd last byte ends the text as one replacement.
  if (lead || i < bytes.size()) folium_cos::utf8::append_utf8(out, 0xFFFD);
  return out;
}

// Bytes below 0x80 are ASCII; the others index the table from its start, so 0xE9 reads high[105].
std::string single_byte(std::string_view bytes, const std::array<char16_t, 128>& high) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    folium_cos::utf8::append_utf8(out, b < 0x80 ? char32_t{b} : char32_t{high[b - 0x80]});
  }
  return out;
}

std::string fixed3(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// Gives the fewest digits that read back as the same number: 11.0 becomes "11" and 10.5 stays
// "10.5". to_chars writes no terminating zero, so the string is cut at `end`.
std::string shortest(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, end);
}

// Tabs and line ends pass although they have no glyph. A form feed does not, so callers that
// accept page breaks test for it themselves.
bool drawable(char32_t c) {
  if (c == '\t' || c == '\n' || c == '\r') return true;
  return folium_fonts::win_ansi_byte(c).has_value();
}

bool all_drawable(std::string_view s) {
  // next_char moves i past the character it reads, which is why the loop has no step of its own.
  for (std::size_t i = 0; i < s.size();)
    if (!drawable(folium_cos::utf8::next_char(s, i))) return false;
  return true;
}

// The compatibility form (NFKC) of a short text; nothing when ICU cannot give it.
std::optional<std::string> compatibility_form(std::string_view s) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status) || nfkc == nullptr) return std::nullopt;
  const icu::UnicodeString out = nfkc->normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size()))),
      status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string utf8;
  out.toUTF8String(utf8);
  return utf8;
}

// Ligatures, full-width and other compatibility characters that the font lacks, written
// as the letters they stand for when those letters can be drawn. A combining mark is
// taken with the character before it, so that a letter and its accent become the accented
// letter. Characters the font draws are kept exactly; the rest stay for the refusal.
std::string with_compatibility_letters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t last = 0;  // where the last character of `out` starts
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t c = folium_cos::utf8::next_char(text, i);
    if (drawable(c) || c == '\f') {
      last = out.size();
      out.append(text.substr(at, i - at));
      continue;
    }
    const std::string_view one = text.substr(at, i - at);
    // The character is first tried by itself: the single ligature U+FB01 becomes the two letters
    // "fi".
    if (auto form = compatibility_form(one); form && all_drawable(*form)) {
      last = out.size();
      out += *form;
      continue;
    }
    // Next it is tried together with what was written last. An "e" followed by U+0301 has no
    // drawable form for the mark alone, but the two together compose to U+00E9.
    if (auto form = compatibility_form(out.substr(last) + std::string(one));
        form && all_drawable(*form)) {
      // Cuts the previous character off and writes the composed one in its place. `last` still
      // points at its start, so a further mark can join it as well.
      out.resize(last);
      out += *form;
      continue;
    }
    // Nothing drawable was found, so the character is copied unchanged and from_text will meet it
    // and name it in its error.
    last = out.size();
    out.append(text.substr(at, i - at));
  }
  return out;
}

std::string code_point(char32_t c) { return "U+" + folium_fonts::code_point_digits(c); }

}  // namespace

// Content is tested before the name, so a PDF or picture called notes.txt is still recognised for
// what it holds. The PDF mark may stand anywhere within the first 1024 bytes. Text has no
// signature and is known only by its extension; anything else gives nothing.
std::optional<SourceKind> source_kind(std::string_view name, std::string_view bytes) {
  if (bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos) return SourceKind::Pdf;
  if (image_signature(bytes)) return SourceKind::Image;
  if (ends_with_lower(name, ".txt") || ends_with_lower(name, ".text")) return SourceKind::Text;
  return std::nullopt;
}

// Tries the surest evidence first: a byte order mark, which is removed, then valid UTF-8, which
// also covers plain ASCII and empty input. Only bytes that fail both are read as a Windows code
// page.
std::string decode_text(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (bytes.starts_with("\xEF\xBB\xBF"sv)) return folium_cos::utf8::lossy_utf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE"sv)) return utf16(bytes.substr(2), true);
  if (bytes.starts_with("\xFE\xFF"sv)) return utf16(bytes.substr(2), false);
  if (folium_cos::utf8::valid_utf8(bytes)) return std::string(bytes);
  // The first group holds letter positions where code pages 1252 and 1254 differ. One such byte
  // selects 1254, unless a byte of the second group occurs anywhere: 0xFD alone gives 1254, but
  // 0xFD together with 0xE1 gives 1252.
  bool turkish = false;
  bool western = false;
  for (char ch : bytes) {
    switch (static_cast<std::uint8_t>(ch)) {
      case 0xD0: case 0xDD: case 0xDE: case 0xF0: case 0xFD: case 0xFE:
        turkish = true;
        break;
      case 0xC1: case 0xCD: case 0xD3: case 0xDA: case 0xE1: case 0xED: case 0xF3: case 0xFA:
        western = true;
        break;
      default:
        break;
    }
  }
  return single_byte(bytes, turkish && !western ? code_pages::kWindows1254 : code_pages::kWindows1252);
}

// Checks the whole text before any layout and refuses at the first character that cannot be drawn,
// giving its line. Lines count from 1 and advance at line feeds only, not at form feeds or wrapped
// lines.
Result<Document> from_text(std::string_view title, std::string_view raw_text, double width,
                           double height, double font_size) {
  const std::string letters = with_compatibility_letters(raw_text);
  const std::string_view text = letters;
  std::uint64_t line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = folium_cos::utf8::next_char(text, i);
    if (c == '\n') {
      ++line;
      continue;
    }
    if (c == '\f') continue;
    if (!drawable(c))
      return std::unexpected(CreateError::undrawable(c, line));
  }
  return set_text(title, text, width, height, font_size);
}

// Replaces instead of refusing: U+4E2D is written as [U+4E2D]. The second value returned is the
// number of characters replaced. Unlike from_text it tries no compatibility letters, so a ligature
// outside the font is written as its code point.
Result<std::pair<Document, std::uint64_t>> from_text_escaped(std::string_view title,
                                                             std::string_view text, double width,
                                                             double height, double font_size) {
  std::string copied;
  copied.reserve(text.size());
  std::uint64_t replaced = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    const char32_t c = folium_cos::utf8::next_char(text, i);
    if (c == '\n' || c == '\f' || c == '\r' || c == '\t' || folium_fonts::win_ansi_byte(c)) {
      copied.append(text.substr(at, i - at));
      continue;
    }
    copied += "[" + code_point(c) + "]";
    // The count stays at its maximum instead of wrapping to zero, which would hide the note below.
    if (replaced != std::numeric_limits<std::uint64_t>::max()) ++replaced;
  }
  // The note is added after the loop, so it appears only when something was replaced and is not
  // itself scanned.
  if (replaced > 0)
    copied = "Characters Helvetica can't draw are written as [U+XXXX] code points.\n\n" + copied;
  auto doc = set_text(title, copied, width, height, font_size);
  if (!doc) return std::unexpected(doc.error());
  return std::pair{std::move(*doc), replaced};
}

// Does not look for undrawable characters; from_text and from_text_escaped deal with them before
// calling it.
Result<Document> set_text(std::string_view title, std::string_view text, double width,
                          double height, double font_size) {
  // A size that is zero, negative or not finite becomes 11; others are brought into the range 4 to
  // 72.
  const double size =
      std::isfinite(font_size) && font_size > 0 ? std::clamp(font_size, 4.0, 72.0) : 11.0;
  const double leading = 1.25 * size;
  // Leaves 72 points on each side, but keeps at least 36 points for the text on a very narrow
  // page.
  const double text_width = std::max(width - 144, 36.0);
  // A height of 792 at size 11 has leading 13.75, and 648 / 13.75 rounds down to 47 lines. A page
  // too short for one line still gets one, and the cap of 1e9 keeps the conversion to an integer
  // in range.
  const double quotient = std::floor((height - 144) / leading);
  const std::size_t lines_per_page =
      std::isfinite(quotient) && quotient >= 1
          ? static_cast<std::size_t>(std::min(quotient, 1e9))
          : 1;

  std::string normal;
  normal.reserve(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    // Drops the carriage return of a CR LF pair; one standing alone is kept. Tabs become four
    // spaces whatever their column.
    if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') continue;
    if (c == '\t')
      normal += "    ";
    else
      normal += c;
  }

  // Pages of lines; a form feed starts a new page.
  std::vector<std::vector<std::string>> pages(1);
  // Each form feed ends a chunk and opens a page, so "a\fb" makes two pages. The list begins with
  // one page, which keeps back() valid and gives even an empty text a page.
  std::size_t start = 0;
  while (true) {
    const std::size_t ff = normal.find('\f', start);
    const std::string_view chunk =
        std::string_view(normal).substr(start, ff == std::string::npos ? std::string::npos : ff - start);
    for (auto& line : folium_fonts::wrap(chunk, size, text_width)) {
      // A page is opened only when another line needs it, so text that exactly fills a page leaves
      // no blank one behind it.
      if (pages.back().size() >= lines_per_page) pages.emplace_back();
      pages.back().push_back(std::move(line));
    }
    if (ff == std::string::npos) break;
    pages.emplace_back();
    start = ff + 1;
  }

  Document doc = Document::new_empty();
  // The font is stored once, and the pages all refer to this one object.
  const ObjRef font_ref = doc.add(folium_fonts::helvetica_font());
  auto added = NewPages::of(doc);
  if (!added) return std::unexpected(added.error());

  // Puts the first baseline one font size below the top margin: 792 - 72 - 11 = 709. TL sets the
  // distance that each T* then moves down.
  const std::string head = "BT /F1 " + shortest(size) + " Tf " + fixed3(leading) + " TL 72 " +
                           fixed3(height - 72 - size) + " Td\n";
  for (const auto& lines : pages) {
    std::string content = head;
    for (const auto& line : lines) {
      content += folium_fonts::literal(folium_fonts::win_ansi(line));
      content += " Tj T*\n";
    }
    content += "ET\n";
    Dict fonts;
    fonts.set("F1", font_ref);
    Dict resources;
    resources.set("Font", std::move(fonts));
    added->add(width, height, std::move(resources), content);
  }
  if (auto done = added->finish(); !done) return std::unexpected(done.error());
  set_title(doc, title);
  return doc;
}

Result<Document> blank(double width, double height, std::uint32_t count) {
  // The comparisons come after isfinite, so NaN and infinities are refused along with sizes
  // outside 3 to 14400 points.
  const auto fits = [](double v) { return std::isfinite(v) && v >= 3 && v <= 14400; };
  if (!fits(width) || !fits(height) || count < 1 || count > 10000)
    return std::unexpected(CreateError::of(CreateError::Kind::PageSize));
  Document doc = Document::new_empty();
  auto added = NewPages::of(doc);
  if (!added) return std::unexpected(added.error());
  // With nullopt as content these pages get no Contents entry at all.
  for (std::uint32_t k = 0; k < count; ++k) added->add(width, height, Dict{}, std::nullopt);
  if (auto done = added->finish(); !done) return std::unexpected(done.error());
  return doc;
}

// Follows the trailer's Root to the catalog and its Pages entry, and requires a dictionary at both
// ends. The result keeps a pointer to the document, which must therefore stay in place until
// finish has run.
Result<NewPages> NewPages::of(Document& doc) {
  const auto refused = [] { return std::unexpected(CreateError::of(CreateError::Kind::NoPageTree)); };
  const auto root = doc.trailer.reference("Root");
  if (!root) return refused();
  const auto catalog = doc.get(root->num);
  const Dict* cat = catalog->as_dict();
  if (!cat) return refused();
  const auto tree = cat->reference("Pages");
  if (!tree || !doc.get(tree->num)->as_dict()) return refused();
  return NewPages(doc, *tree);
}

// Stores the page at once with its Parent set, but the tree does not list it until finish; the
// returned reference can be used before that.
ObjRef NewPages::add(double width, double height, Dict resources,
                     std::optional<std::string_view> content) {
  Dict page;
  page.set("Type", Object::name("Page"));
  page.set("Parent", tree_);
  page.set("MediaBox", Array{Object(0), Object(0), Object(width), Object(height)});
  page.set("Resources", std::move(resources));
  // An empty string still produces a stream; only nullopt leaves the page without one.
  if (content) {
    const ObjRef stream = doc_->add(Object(Stream::flate(Dict{}, *content)));
    page.set("Contents", stream);
  }
  const ObjRef page_ref = doc_->add(std::move(page));
  added_.push_back(page_ref);
  return page_ref;
}

// Works on a copy of the tree node and stores it back at the end. A missing Kids entry, or one
// that is not an array, starts as an empty list.
Result<void> NewPages::finish() {
  Object node = *doc_->get(tree_.num);
  Dict* pages = node.as_dict_mut();
  if (!pages) return std::unexpected(CreateError::of(CreateError::Kind::NoPageTree));
  Array kids;
  if (Object* existing = pages->get_mut("Kids"); existing && existing->as_array_mut())
    kids = std::move(*existing->as_array_mut());
  kids.insert(kids.end(), added_.begin(), added_.end());
  // Emptied so that a second finish does not list the same pages twice.
  added_.clear();
  // Taken here because the next line moves the array away.
  const auto count = static_cast<std::int64_t>(kids.size());
  pages->set("Kids", std::move(kids));
  pages->set("Count", count);
  // The node keeps its number and generation, so the Parent references already written in the
  // pages still point to it.
  doc_->set(tree_.num, tree_.gen, std::move(node));
  doc_->next_number = std::max(doc_->next_number, tree_.num + 1);
  return {};
}

// Runs the whole sequence for a single page, rewriting Kids on each call. For many pages, use one
// NewPages and finish once.
Result<ObjRef> add_page(Document& doc, double width, double height, Dict resources,
                        std::optional<std::string_view> content) {
  auto pages = NewPages::of(doc);
  if (!pages) return std::unexpected(pages.error());
  const ObjRef page = pages->add(width, height, std::move(resources), content);
  if (auto done = pages->finish(); !done) return std::unexpected(done.error());
  return page;
}

// Makes a new information dictionary each time and points the trailer at it, so entries of an
// earlier one are not carried over.
void set_title(Document& doc, std::string_view title) {
  Dict info;
  info.set("Title", PdfString::text(title));
  info.set("Producer", PdfString::text("Folium"));
  doc.trailer.set("Info", doc.add(std::move(info)));
}

// Cuts at the last dot only: "scan.tar.gz" gives "scan.tar", and a name without a dot is returned
// whole.
std::string stem(std::string_view name) {
  const auto dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// Fills two templates, one inside the other: the colour wording comes first, because its finished
// text is a value in the outer sentence.
std::string say(const TiffColourType& type, folium_feature::Translate translate) {
  using folium_feature::number;
  const std::string number_text = number(type.photometric);
  const folium_feature::Named colour_values[] = {{"number", number_text}};
  const std::string colour = folium_feature::fill(
      translate(folium_feature::template_of(kTiffColourTemplates, type.colour)), colour_values);
  const std::string bits = number(type.bits);
  const std::string samples = number(type.samples);
  const folium_feature::Named values[] = {{"bits", bits}, {"colour", colour}, {"samples", samples}};
  const TiffTypeForm form = type.samples > 1 ? TiffTypeForm::Samples : TiffTypeForm::OneSample;
  return folium_feature::fill(translate(folium_feature::template_of(kTiffTypeTemplates, form)), values);
}

// Gives the values for the placeholders of this error's message. An error that carries a name
// yields the name and a reason, where the reason is the message of without_name() in the same
// language; only an error with no name reaches the switch.
folium_feature::Args CreateError::args(folium_feature::Translate translate) const {
  if (!name_.empty())
    return {{"name", folium_feature::data(name_)},
            {"reason", folium_feature::say(without_name(), translate)}};
  switch (kind()) {
    // A Message text goes through the translator, while the Decode text below is passed on as
    // data, untranslated.
    case Kind::Message:
      return {folium_feature::message_arg(std::string(translate(text_)))};
    case Kind::Decode:
      return {folium_feature::message_arg(folium_feature::data(text_))};
    case Kind::ColourComponents:
      return {{"count", folium_feature::number(n_)}};
    case Kind::BitsPerComponent:
      return {{"count", std::to_string(size_.first)}};
    case Kind::SpaceNotExported:
      return {{"space", folium_feature::data(text_)}};
    case Kind::TiffColourType:
      return {{"type", say(tiff_, translate)}};
    case Kind::TooLargeToExport:
      return {{"width", std::to_string(size_.first)}, {"height", std::to_string(size_.second)}};
    case Kind::Cos:
      return {folium_feature::carried_arg(cos_, translate)};
    case Kind::Undrawable:
      return {{"character", folium_feature::data(folium_fonts::shown_character(character_))},
              {"code", folium_fonts::code_point_digits(character_)},
              {"line", folium_feature::number(n_)}};
    // The remaining kinds have no values to fill in.
    default:
      return {};
  }
}

}  // namespace folium_create
