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

#include <charconv>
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
#include "folium/edit/bidi.hpp"
#include "folium/edit/indic.hpp"
#include "folium/edit/text.hpp"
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

}  // namespace

int main(int argc, char** argv) {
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
      "lines|blocks|reading FILE PAGE\n",
      stderr);
  return 2;
}
