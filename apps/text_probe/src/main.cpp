// quire_text_probe: one line of text through the orderings the page editor applies, printed
// as UTF-8 with a line feed.
//   bidi logical TEXT   the reading order of right-to-left text drawn in visual order
//   bidi visual TEXT    the order in which a page draws text of reading order
//   indic logical TEXT  Indic text drawn glyph by glyph put into Unicode order
//   indic visual TEXT   Indic text in the order a one-glyph-per-character font draws it
// and the text of one page of a PDF (PAGE counts from 1) as a JSON array of records:
//   lines FILE PAGE     the text lines the editor selects, in content order
//   blocks FILE PAGE    the paragraphs the editor lists
//   reading FILE PAGE   the paragraphs in reading order, the text of forms in place
// and edits of one page written to OUT as an incremental update, each printing the name of the
// font that had to stand in (an empty line when none did) or, on stderr, the refusal:
//   replace-line IN OUT PAGE LINE TEXT   line LINE (from 1) gets TEXT, through the session
//                                        as the program applies and saves it
//   clear IN OUT PAGE BLOCK              paragraph BLOCK (from 1) taken off for the preview
//   move IN OUT PAGE DX DY BLOCK...      paragraphs moved by (DX, DY) points
//   rewrite IN OUT PAGE BLOCK TEXT [STYLE]  paragraph BLOCK (from 1) re-flowed with TEXT,
//                                        through the session as the program applies it
//   load-font IN OUT PAGE FONTFILE       the font file (at most 16 MiB) embedded into the
//                                        page, through the session; prints its resource name
// and the layout the editor shows for such a rewrite, as a JSON record of `bounds` (null
// when no line is left), `before` and `overflows`:
//   layout FILE PAGE BLOCK TEXT [STYLE]
// and fonts, as JSON arrays:
//   fonts FILE PAGE     the page's fonts the editor previews text in: resource, display_name, size
//   installed DIR...    the font files under the folders a user may embed: path, family,
//                       postscript_name
// STYLE is a JSON object of the paragraph's formatting: size, color [r, g, b], line_spacing,
// char_spacing, horizontal_scale, offset [dx, dy], width, extra [r, g, b], font,
// standard_font {"bold", "family" (0 Helvetica, 1 Times, 2 Courier), "italic"}, bold,
// underline, align (0 left, 1 centre, 2 right, 3 justified) and ranges, a list of objects
// with start, end, size, color, char_spacing, horizontal_scale, font, standard_font and
// underline.

#include <array>
#include <cmath>
#include <expected>
#include <filesystem>
#include <algorithm>
#include <span>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/edit/bidi.hpp"
#include "folium/edit/indic.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_clear.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/edit/text_fonts.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/text_fonts.hpp"
#include "folium/platform/atomic_file.hpp"
#include "folium/platform/memory.hpp"
#include "folium/probe/probe.hpp"
#include "folium/probe/session.hpp"

namespace {

namespace text = folium_edit::text;
using nlohmann::json;

json box(const text::Box& b) { return json::array({b[0], b[1], b[2], b[3]}); }
json rgb(const text::Rgb& c) { return json::array({c[0], c[1], c[2]}); }

json line_json(const text::TextLine& l) {
  return json{{"text", l.text},
              {"font", l.font},
              {"base_font", l.base_font},
              {"block", l.block ? json(*l.block) : json(nullptr)},
              {"ops", l.ops},
              {"bt_op", l.bt_op},
              {"baseline", l.baseline},
              {"start", l.start},
              {"scale", l.scale},
              {"size", l.size},
              {"bbox", box(l.bbox)},
              {"color", rgb(l.color)},
              {"stream", l.stream},
              {"render_mode", l.state.render_mode},
              {"bold", l.bold},
              {"italic", l.italic},
              {"all_mapped", l.all_mapped},
              {"indic", l.indic},
              {"rtl_actual", l.rtl_actual},
              {"actual_text", l.actual_text}};
}

json block_json(const text::TextBlock& b) {
  json spans = json::array();
  for (const auto& s : b.spans) spans.push_back(json::array({s.start, s.end, s.line}));
  return json{{"text", b.text},
              {"flow_text", b.flow_text},
              {"base_font", b.base_font},
              {"lines", b.lines},
              {"rows", b.rows},
              {"spans", spans},
              {"bbox", box(b.bbox)},
              {"size", b.size},
              {"color", rgb(b.color)},
              {"angle", b.angle},
              {"bold", b.bold},
              {"italic", b.italic},
              {"invisible", b.invisible}};
}

// A count from 1: a page, a line or a paragraph.
std::optional<std::size_t> counted(std::string_view arg) {
  const auto n = folium_probe::number<std::size_t>(arg);
  if (!n || *n == 0) return std::nullopt;
  return n;
}

std::optional<double> point(std::string_view arg) {
  const auto v = folium_probe::number<double>(arg);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// Prints the page's records; 1 when the file or the page cannot be read.
int page_text(std::string_view what, const std::string& file, std::string_view page_arg) {
  const auto counted_page = counted(page_arg);
  if (!counted_page) {
    std::fputs("quire_text_probe: PAGE must be a page number from 1\n", stderr);
    return 2;
  }
  const std::size_t page = *counted_page;

  auto bytes = folium_probe::read_bytes(file);
  if (!bytes) {
    std::fprintf(stderr, "quire_text_probe: can't read %s\n", file.c_str());
    return 1;
  }
  auto doc = folium_cos::document::Document::open(folium_cos::bytes::make_buffer(std::move(*bytes)));
  if (!doc) {
    std::fprintf(stderr, "quire_text_probe: %s\n", doc.error().message().c_str());
    return 1;
  }
  json out = json::array();
  std::optional<folium_edit::EditError> error;
  if (what == "lines") {
    auto lines = text::text_lines(*doc, page - 1);
    if (lines) {
      for (const auto& l : *lines) out.push_back(line_json(l));
    } else {
      error = lines.error();
    }
  } else {
    auto blocks = what == "blocks" ? text::text_blocks(*doc, page - 1) : text::reading_blocks(*doc, page - 1);
    if (blocks) {
      for (const auto& b : *blocks) out.push_back(block_json(b));
    } else {
      error = blocks.error();
    }
  }
  if (error) {
    std::fprintf(stderr, "quire_text_probe: %s\n", error->message().c_str());
    return 1;
  }
  return folium_probe::print(out.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
}

using folium_probe::read_bytes;
using folium_probe::Words;

bool write_bytes(const std::string& file, std::span<const std::uint8_t> bytes) {
  return folium_platform::write_atomically(file, bytes, {.sync = false}).has_value();
}

int print_label(const std::optional<std::string>& label) {
  return folium_probe::print(label.value_or("") + "\n");
}

// What the probe says when no command fits.
constexpr std::string_view kUsage =
    "usage: quire_text_probe bidi logical|visual TEXT | indic logical|visual TEXT | "
    "lines|blocks|reading FILE PAGE | replace-line IN OUT PAGE LINE TEXT | clear IN OUT PAGE BLOCK | "
    "move IN OUT PAGE DX DY BLOCK... | rewrite IN OUT PAGE BLOCK TEXT [STYLE] | "
    "layout FILE PAGE BLOCK TEXT [STYLE] | load-font IN OUT PAGE FONTFILE | fonts FILE PAGE | "
    "installed DIR...";
int usage() { return folium_probe::wrong_command_line(kUsage); }

int refuse(const std::string& message) {
  std::fprintf(stderr, "quire_text_probe: %s\n", message.c_str());
  return 1;
}

// The bytes of the file at `path`, shared; or the exit status of the refusal.
std::expected<folium_cos::bytes::Buffer, int> file_buffer(const std::string& path) {
  auto bytes = read_bytes(path);
  if (!bytes) return std::unexpected(refuse("can't read " + path));
  return folium_cos::bytes::make_buffer(std::move(*bytes));
}

// `edit` applied through a session over the bytes of `in` and the result saved to `out`, as
// the program applies and saves it; then `label` printed. The exit status.
int applied_and_saved(const std::string& in, const folium_cos::bytes::Buffer& buffer,
                      folium_engine::Edit edit, const std::string& out,
                      const std::optional<std::string>& label) {
  auto opened = folium_probe::open_in_session(in, buffer);
  if (!opened) return refuse(opened.error());
  auto& [session, id] = **opened;
  auto applied = session.apply(id, std::move(edit));
  if (!applied) return refuse(applied.error().message());
  auto saved = session.save_bytes(id);
  if (!saved) return refuse(saved.error().message());
  if (!write_bytes(out, **saved)) return refuse("can't write " + out);
  return print_label(label);
}

// replace-line: the session applies the edit and saves it, as the program does; the name of
// a stand-in font, which the session does not pass on, comes from the same edit on a copy.
int replace_line(const std::string& in, const std::string& out, std::size_t page, std::size_t line,
                 std::string_view text) {
  const auto buffer = file_buffer(in);
  if (!buffer) return buffer.error();
  auto copy = folium_cos::document::Document::open(*buffer);
  if (!copy) return refuse(copy.error().message());
  auto label = text::replace_line(*copy, page - 1, line - 1, text);
  if (!label) return refuse(label.error().message());
  return applied_and_saved(in, *buffer,
                           folium_engine::Edit::ReplaceLine{page - 1, line - 1, std::string(text)},
                           out, *label);
}

// clear and move: the library on the object store, written as an incremental update.
int store_edit(const Words& words) {
  const std::string_view what = words[0];
  const auto page = counted(words[3]);
  if (!page) return refuse("PAGE must be a page number from 1");
  const auto buffer = file_buffer(words[1]);
  if (!buffer) return buffer.error();
  auto doc = folium_cos::document::Document::open(*buffer);
  if (!doc) return refuse(doc.error().message());
  std::expected<void, folium_edit::EditError> done;
  if (what == "clear") {
    const auto block = counted(words[4]);
    if (!block) return refuse("BLOCK must be a paragraph number from 1");
    done = text::clear_block(*doc, *page - 1, *block - 1);
  } else {
    const auto dx = point(words[4]);
    const auto dy = point(words[5]);
    if (!dx || !dy) return refuse("DX and DY must be numbers");
    std::vector<std::size_t> blocks;
    for (std::size_t i = 6; i < words.size(); ++i) {
      const auto block = counted(words[i]);
      if (!block) return refuse("BLOCK must be a paragraph number from 1");
      blocks.push_back(*block - 1);
    }
    done = text::translate_blocks(*doc, *page - 1, blocks, *dx, *dy);
  }
  if (!done) return refuse(done.error().message());
  const auto written = folium_cos::writer::write_incremental(*doc, {});
  if (!written) return refuse(written.error().message());
  if (!write_bytes(words[2], *written)) return refuse("can't write " + words[2]);
  return print_label(std::nullopt);
}

// ---- Paragraph styles as JSON ----

std::optional<text::Rgb> rgb_of(const json& v) {
  if (!v.is_array() || v.size() != 3) return std::nullopt;
  text::Rgb out{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!v[i].is_number()) return std::nullopt;
    out[i] = v[i].get<double>();
  }
  return out;
}

// Reads `key` of `o` into `out` when present; false when it is there but of the wrong kind.
bool number_of(const json& o, const char* key, std::optional<double>& out) {
  if (!o.contains(key)) return true;
  if (!o[key].is_number()) return false;
  out = o[key].get<double>();
  return true;
}
bool flag_of(const json& o, const char* key, std::optional<bool>& out) {
  if (!o.contains(key)) return true;
  if (!o[key].is_boolean()) return false;
  out = o[key].get<bool>();
  return true;
}
bool colour_of(const json& o, const char* key, std::optional<text::Rgb>& out) {
  if (!o.contains(key)) return true;
  out = rgb_of(o[key]);
  return out.has_value();
}
bool text_of(const json& o, const char* key, std::optional<std::string>& out) {
  if (!o.contains(key)) return true;
  if (!o[key].is_string()) return false;
  out = o[key].get<std::string>();
  return true;
}
bool standard_of(const json& o, std::optional<text::StandardFont>& out) {
  if (!o.contains("standard_font")) return true;
  const json& f = o["standard_font"];
  if (!f.is_object()) return false;
  const bool bold = f.value("bold", false);
  const bool italic = f.value("italic", false);
  const int family = f.value("family", 0);
  if (family < 0 || family > 2) return false;
  out = text::StandardFont{bold, static_cast<std::uint8_t>(family), italic};
  return true;
}

std::optional<text::BlockStyle> style_of(std::string_view written) {
  text::BlockStyle style;
  const json o = json::parse(written, nullptr, false);
  if (!o.is_object()) return std::nullopt;
  bool ok = number_of(o, "size", style.size) && colour_of(o, "color", style.color) &&
            number_of(o, "line_spacing", style.line_spacing) && number_of(o, "char_spacing", style.char_spacing) &&
            number_of(o, "horizontal_scale", style.horizontal_scale) && number_of(o, "width", style.width) &&
            colour_of(o, "extra", style.extra) && text_of(o, "font", style.font) && standard_of(o, style.standard_font) &&
            flag_of(o, "bold", style.bold) && flag_of(o, "underline", style.underline);
  if (!ok) return std::nullopt;
  if (o.contains("offset")) {
    const json& v = o["offset"];
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
    style.offset = std::array<double, 2>{v[0].get<double>(), v[1].get<double>()};
  }
  if (o.contains("align")) {
    if (!o["align"].is_number_unsigned() || o["align"].get<unsigned>() > 255) return std::nullopt;
    style.align = static_cast<std::uint8_t>(o["align"].get<unsigned>());
  }
  if (o.contains("ranges")) {
    if (!o["ranges"].is_array()) return std::nullopt;
    for (const json& r : o["ranges"]) {
      if (!r.is_object() || !r.contains("start") || !r.contains("end") || !r["start"].is_number_unsigned() ||
          !r["end"].is_number_unsigned())
        return std::nullopt;
      text::RangeStyle range;
      range.start = r["start"].get<std::size_t>();
      range.end = r["end"].get<std::size_t>();
      if (!(number_of(r, "size", range.size) && colour_of(r, "color", range.color) &&
            number_of(r, "char_spacing", range.char_spacing) &&
            number_of(r, "horizontal_scale", range.horizontal_scale) && text_of(r, "font", range.font) &&
            standard_of(r, range.standard_font) && flag_of(r, "underline", range.underline)))
        return std::nullopt;
      style.ranges.push_back(std::move(range));
    }
  }
  return style;
}

// The paragraph a command names: its page and block (indices from 0) and the style to give it.
struct BlockTarget {
  std::size_t page = 0;
  std::size_t block = 0;
  text::BlockStyle style;
};

// PAGE and BLOCK (numbers from 1) at words[first] and words[first + 1], and the STYLE three
// words on when the command line ends with it; or the exit status of the refusal.
std::expected<BlockTarget, int> block_target(const Words& words, std::size_t first) {
  const auto page = counted(words[first]);
  const auto block = counted(words[first + 1]);
  if (!page || !block) return std::unexpected(refuse("PAGE and BLOCK must be numbers from 1"));
  BlockTarget target{*page - 1, *block - 1, {}};
  if (words.size() == first + 4) {
    auto read = style_of(words[first + 3]);
    if (!read) return std::unexpected(refuse("STYLE must be a JSON object of paragraph formatting"));
    target.style = std::move(*read);
  }
  return target;
}

// rewrite: through the session as the program applies and saves it; the stand-in font's
// name comes from the same rewrite on a copy.
int rewrite(const Words& words) {
  const auto target = block_target(words, 3);
  if (!target) return target.error();
  const auto& [page, block, style] = *target;
  const auto buffer = file_buffer(words[1]);
  if (!buffer) return buffer.error();
  auto copy = folium_cos::document::Document::open(*buffer);
  if (!copy) return refuse(copy.error().message());
  auto label = text::rewrite_block(*copy, page, block, words[5], style);
  if (!label) return refuse(label.error().message());
  return applied_and_saved(words[1], *buffer, folium_engine::Edit::RewriteBlock{page, block, words[5], style},
                           words[2], *label);
}

// layout: the session's answer for the open document.
int layout(const Words& words) {
  const auto target = block_target(words, 2);
  if (!target) return target.error();
  const auto& [page, block, style] = *target;
  const auto buffer = file_buffer(words[1]);
  if (!buffer) return buffer.error();
  const auto opened = folium_probe::open_in_session(words[1], *buffer);
  if (!opened) return refuse(opened.error());
  const auto found = (*opened)->session.get((*opened)->id)->text_edit_layout(page, block, words[4], style);
  if (!found) return refuse(found.error().message());
  const json out{{"bounds", found->bounds ? box(*found->bounds) : json(nullptr)},
                 {"before", box(found->before)},
                 {"overflows", found->overflows}};
  return folium_probe::print(out.dump() + "\n");
}

// fonts: the page's fonts with their programs' sizes.
int page_fonts(const std::string& file, std::string_view page_arg) {
  const auto page = counted(page_arg);
  if (!page) return refuse("PAGE must be a number from 1");
  const auto buffer = file_buffer(file);
  if (!buffer) return buffer.error();
  auto doc = folium_cos::document::Document::open(*buffer);
  if (!doc) return refuse(doc.error().message());
  const auto fonts = text::text_editor_fonts(*doc, *page - 1);
  if (!fonts) return refuse(fonts.error().message());
  json out = json::array();
  for (const auto& f : *fonts)
    out.push_back(json{{"resource", f.resource}, {"display_name", f.display_name}, {"size", f.data.size()}});
  return folium_probe::print(out.dump() + "\n");
}

// installed: the bounded scan of the folders.
int installed(const Words& words) {
  std::vector<std::filesystem::path> folders;
  for (std::size_t i = 1; i < words.size(); ++i) folders.emplace_back(words[i]);
  json out = json::array();
  for (const auto& f : folium_engine::text_fonts::discover(folders))
    out.push_back(json{{"path", f.path.string()}, {"family", f.family}, {"postscript_name", f.postscript_name}});
  return folium_probe::print(out.dump() + "\n");
}

// load-font: the font file read as the program reads a picked file (one byte past the
// limit at most, so that a larger file is refused unread), then applied through the session.
int load_font(const Words& words) {
  const auto page = counted(words[3]);
  if (!page) return refuse("PAGE must be a number from 1");
  std::ifstream font_in(words[4], std::ios::binary);
  if (!font_in) return refuse("can't read " + words[4]);
  std::vector<std::uint8_t> font(text::FONT_FILE_LIMIT + 1);
  font_in.read(reinterpret_cast<char*>(font.data()), static_cast<std::streamsize>(font.size()));
  font.resize(static_cast<std::size_t>(std::max<std::streamsize>(font_in.gcount(), 0)));
  const auto buffer = file_buffer(words[1]);
  if (!buffer) return buffer.error();
  auto copy = folium_cos::document::Document::open(*buffer);
  if (!copy) return refuse(copy.error().message());
  auto name = text::register_text_font(*copy, *page - 1, font);
  if (!name) return refuse(name.error().message());
  return applied_and_saved(
      words[1], *buffer,
      folium_engine::Edit::LoadDocumentFont{*page - 1, folium_cos::bytes::make_buffer(std::move(font))},
      words[2], *name);
}

// bidi and indic: one line of text put into the other order.
int order(const Words& words) {
  const std::string_view family = words[0];
  const std::string_view direction = words[1];
  const std::string_view text = words[2];
  std::string out;
  if (family == "bidi" && direction == "logical") {
    out = folium_edit::bidi::to_logical(text);
  } else if (family == "bidi" && direction == "visual") {
    out = folium_edit::bidi::to_visual(text);
  } else if (family == "indic" && direction == "logical") {
    out = folium_edit::indic::to_logical(text);
  } else if (family == "indic" && direction == "visual") {
    out = folium_edit::indic::to_visual(text);
  } else {
    return usage();
  }
  return folium_probe::print(out + "\n");
}

// A command that reads pages with the program's allocator policy, so that a page is read as
// the program reads it.
folium_probe::Command working(std::string_view name, std::size_t least, std::size_t most,
                              int (*run)(const Words&)) {
  return {name, least, most, [run](const Words& words) {
            folium_platform::keep_working_memory();
            return run(words);
          }};
}

int replace_line_command(const Words& words) {
  const auto page = counted(words[3]);
  const auto line = counted(words[4]);
  if (!page || !line) return refuse("PAGE and LINE must be numbers from 1");
  return replace_line(words[1], words[2], *page, *line, words[5]);
}

int page_text_command(const Words& words) { return page_text(words[0], words[1], words[2]); }

}  // namespace

int main(int argc, char** argv) {
  using folium_probe::kAnyCount;
  const folium_probe::Command commands[] = {
      working("replace-line", 5, 5, replace_line_command),
      working("rewrite", 5, 6, rewrite),
      working("load-font", 4, 4, load_font),
      {"installed", 0, kAnyCount, installed},
      {"fonts", 2, 2, [](const Words& words) { return page_fonts(words[1], words[2]); }},
      working("layout", 4, 5, layout),
      working("clear", 4, 4, store_edit),
      working("move", 6, kAnyCount, store_edit),
      working("lines", 2, 2, page_text_command),
      working("blocks", 2, 2, page_text_command),
      working("reading", 2, 2, page_text_command),
      {"bidi", 2, 2, order},
      {"indic", 2, 2, order},
  };
  return folium_probe::run_command(argc, argv, commands, kUsage,
                                   folium_probe::kWrongCommandLine);
}
