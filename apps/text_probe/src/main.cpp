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

#include <charconv>
#include <cmath>
#include <expected>
#include <span>
#include <cstdio>
#include <fstream>
#include <iterator>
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
#include "folium/engine/session.hpp"
#include "folium/platform/memory.hpp"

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

// Prints the page's records; 1 when the file or the page cannot be read.
int page_text(std::string_view what, const char* file, std::string_view page_arg) {
  std::size_t page = 0;
  const auto [end, ec] = std::from_chars(page_arg.data(), page_arg.data() + page_arg.size(), page);
  if (ec != std::errc{} || end != page_arg.data() + page_arg.size() || page == 0) {
    std::fputs("quire_text_probe: PAGE must be a page number from 1\n", stderr);
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "quire_text_probe: can't read %s\n", file);
    return 1;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto doc = folium_cos::document::Document::open(folium_cos::bytes::make_buffer(std::move(bytes)));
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
  std::string printed = out.dump(-1, ' ', false, json::error_handler_t::replace);
  printed += '\n';
  return std::fwrite(printed.data(), 1, printed.size(), stdout) == printed.size() && std::fflush(stdout) == 0 ? 0 : 1;
}

std::optional<std::size_t> counted(std::string_view arg) {
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
  if (ec != std::errc{} || end != arg.data() + arg.size() || n == 0) return std::nullopt;
  return n;
}

std::optional<double> point(std::string_view arg) {
  double v = 0;
  const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), v);
  if (ec != std::errc{} || end != arg.data() + arg.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::vector<std::uint8_t>> read_bytes(const char* file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool write_bytes(const char* file, std::span<const std::uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

int print_label(const std::optional<std::string>& label) {
  std::string out = label.value_or("") + "\n";
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}

int refuse(const std::string& message) {
  std::fprintf(stderr, "quire_text_probe: %s\n", message.c_str());
  return 1;
}

// replace-line: the session applies the edit and saves it, as the program does; the name of
// a stand-in font, which the session does not pass on, comes from the same edit on a copy.
int replace_line(const char* in, const char* out, std::size_t page, std::size_t line, std::string_view text) {
  auto bytes = read_bytes(in);
  if (!bytes) return refuse(std::string("can't read ") + in);
  const auto buffer = folium_cos::bytes::make_buffer(std::move(*bytes));
  auto copy = folium_cos::document::Document::open(buffer);
  if (!copy) return refuse(copy.error().message());
  auto label = text::replace_line(*copy, page - 1, line - 1, text);
  if (!label) return refuse(label.error().message());

  folium_engine::Session session;
  auto id = session.open(in, in, buffer, std::nullopt);
  if (!id) return refuse(id.error().message());
  auto applied = session.apply(*id, folium_engine::Edit::ReplaceLine{page - 1, line - 1, std::string(text)});
  if (!applied) return refuse(applied.error().message());
  auto saved = session.save_bytes(*id);
  if (!saved) return refuse(saved.error().message());
  if (!write_bytes(out, **saved)) return refuse(std::string("can't write ") + out);
  return print_label(*label);
}

// clear and move: the library on the object store, written as an incremental update.
int store_edit(std::string_view what, char** argv, int argc) {
  const auto page = counted(argv[4]);
  if (!page) return refuse("PAGE must be a page number from 1");
  auto bytes = read_bytes(argv[2]);
  if (!bytes) return refuse(std::string("can't read ") + argv[2]);
  auto doc = folium_cos::document::Document::open(folium_cos::bytes::make_buffer(std::move(*bytes)));
  if (!doc) return refuse(doc.error().message());
  std::expected<void, folium_edit::EditError> done;
  if (what == "clear") {
    const auto block = counted(argv[5]);
    if (!block) return refuse("BLOCK must be a paragraph number from 1");
    done = text::clear_block(*doc, *page - 1, *block - 1);
  } else {
    const auto dx = point(argv[5]);
    const auto dy = point(argv[6]);
    if (!dx || !dy) return refuse("DX and DY must be numbers");
    std::vector<std::size_t> blocks;
    for (int i = 7; i < argc; ++i) {
      const auto block = counted(argv[i]);
      if (!block) return refuse("BLOCK must be a paragraph number from 1");
      blocks.push_back(*block - 1);
    }
    done = text::translate_blocks(*doc, *page - 1, blocks, *dx, *dy);
  }
  if (!done) return refuse(done.error().message());
  const auto written = folium_cos::writer::write_incremental(*doc, {});
  if (!written) return refuse(written.error().message());
  if (!write_bytes(argv[3], *written)) return refuse(std::string("can't write ") + argv[3]);
  return print_label(std::nullopt);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    const std::string_view what = argv[1];
    if (what == "replace-line" && argc == 7) {
      folium_platform::keep_working_memory();
      const auto page = counted(argv[4]);
      const auto line = counted(argv[5]);
      if (!page || !line) return refuse("PAGE and LINE must be numbers from 1");
      return replace_line(argv[2], argv[3], *page, *line, argv[6]);
    }
    if ((what == "clear" && argc == 6) || (what == "move" && argc >= 8)) {
      folium_platform::keep_working_memory();
      return store_edit(what, argv, argc);
    }
  }
  if (argc == 4) {
    const std::string_view what = argv[1];
    if (what == "lines" || what == "blocks" || what == "reading") {
      // The program's allocator policy, so that a page is read as the program reads it.
      folium_platform::keep_working_memory();
      return page_text(what, argv[2], argv[3]);
    }
  }
  if (argc == 4) {
    const std::string_view family = argv[1];
    const std::string_view direction = argv[2];
    const std::string_view text = argv[3];
    std::string out;
    bool known = true;
    if (family == "bidi" && direction == "logical") {
      out = folium_edit::bidi::to_logical(text);
    } else if (family == "bidi" && direction == "visual") {
      out = folium_edit::bidi::to_visual(text);
    } else if (family == "indic" && direction == "logical") {
      out = folium_edit::indic::to_logical(text);
    } else if (family == "indic" && direction == "visual") {
      out = folium_edit::indic::to_visual(text);
    } else {
      known = false;
    }
    if (known) {
      out += '\n';
      return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  std::fputs(
      "usage: quire_text_probe bidi logical|visual TEXT | indic logical|visual TEXT | "
      "lines|blocks|reading FILE PAGE | replace-line IN OUT PAGE LINE TEXT | clear IN OUT PAGE BLOCK | "
      "move IN OUT PAGE DX DY BLOCK...\n",
      stderr);
  return 2;
}
