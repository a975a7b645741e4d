// The presentation writer: a slide a page, the largest text as the slide's title and the
// rest of the page's content stacked below it in reading order.

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/export/export.hpp"
#include "folium/export/zip.hpp"
#include "numbers.hpp"
#include "ooxml.hpp"

namespace folium_export::pptx {

using detail::put;

std::string run_drawingml(std::string_view text, double size, bool bold, bool italic,
                          const std::array<double, 3>& color) {
  const std::int64_t sz =
      std::isfinite(size) ? std::clamp<std::int64_t>(detail::round_i64(size * 100), 100, 400'000)
                          : 1200;
  std::string out;
  put(out, "<a:r><a:rPr sz=\"", sz, "\"");
  if (bold) out += " b=\"1\"";
  if (italic) out += " i=\"1\"";
  if (const auto rgb = hex(color))
    put(out, "><a:solidFill><a:srgbClr val=\"", *rgb, "\"/></a:solidFill></a:rPr>");
  else
    out += "/>";
  put(out, "<a:t>", esc(text), "</a:t></a:r>");
  return out;
}

namespace {

constexpr std::int64_t kMaxEmu = 1'000'000'000;
constexpr std::int64_t kRowHeight = 304'800;
constexpr std::int64_t kGap = 152'400;

std::int64_t emu(double points) {
  const double v = points * 12700;
  if (!std::isfinite(v)) return v > 0 ? kMaxEmu : 0;
  return std::clamp<std::int64_t>(detail::round_i64(v), 0, kMaxEmu);
}

std::int64_t slide_length(double points, std::int64_t fallback) {
  if (!(points > 0) || !std::isfinite(points)) return fallback;
  return std::clamp<std::int64_t>(detail::round_i64(points * 12700), 914'400, 51'206'400);
}

constexpr std::string_view kRootGroup =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" "
    "name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>"
    "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" "
    "cy=\"0\"/>"
    "</a:xfrm></p:grpSpPr>";

std::string namespaces() {
  std::string out;
  put(out, " xmlns:a=\"", ooxml::kDrawingMain, "\" xmlns:r=\"", ooxml::kRelationships,
      "\" xmlns:p=\"", ooxml::kPresentationMain, "\"");
  return out;
}

void xfrm(std::string& out, std::string_view tag, std::int64_t x, std::int64_t y, std::int64_t cx,
          std::int64_t cy) {
  put(out, "<", tag, "><a:off x=\"", x, "\" y=\"", y, "\"/><a:ext cx=\"", cx, "\" cy=\"", cy,
      "\"/></", tag, ">");
}

struct Frame {
  std::int64_t width, height, margin_x, margin_y, content;
};

struct Slide {
  const Frame& frame;
  std::vector<std::pair<std::string, std::string>>& media;  // (file name, picture) ids
  std::vector<const Image*>& pictures;
  std::string shapes;
  std::string rels;
  std::int64_t cursor;
  std::int64_t id = 2;
  std::size_t local_pictures = 0;
  // Laying out only, to count the slides: the shapes move the cursor but write nothing.
  bool dry = false;

  // The shape just written, or passed over when laying out only, takes its id, and the cursor
  // moves below it and the gap.
  void placed(std::int64_t cy) {
    ++id;
    cursor = detail::sat_add(cursor, detail::sat_add(cy, kGap));
  }

  void text_box(std::string_view name, std::int64_t cy, const std::string& paragraphs) {
    if (dry) {
      ++id;
      return;
    }
    put(shapes, "<p:sp><p:nvSpPr><p:cNvPr id=\"", id, "\" name=\"", name, " ", id,
        "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>");
    xfrm(shapes, "a:xfrm", frame.margin_x, cursor, frame.content, cy);
    put(shapes,
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody>"
        "<a:bodyPr wrap=\"square\" rtlCol=\"0\"><a:spAutoFit/></a:bodyPr><a:lstStyle/>",
        paragraphs, "</p:txBody></p:sp>");
    ++id;
  }

  // A picture no taller than `room`, kept to the content width and never grown.
  void picture(const Image& image, std::int64_t room) {
    const auto n = pictures.size() + 1;
    pictures.push_back(&image);
    const auto file = detail::media_name(n, image.ext);
    ++local_pictures;
    const auto rid = "rIdImg" + detail::decimal(static_cast<std::int64_t>(local_pictures));
    ooxml::add_relationship(rels, rid, ooxml::rel("image"), "../media/" + file);
    media.emplace_back(file, rid);
    const double w = std::max(1.0, image.x1 - image.x0), h = std::max(1.0, image.y1 - image.y0);
    const double s = std::min({static_cast<double>(frame.content) / 12700.0 / w,
                               static_cast<double>(room) / 12700.0 / h, 1.0});
    const auto cx = std::min(frame.content, emu(w * s));
    const auto cy = emu(h * s);
    const auto x = frame.margin_x + (frame.content - cx) / 2;
    if (dry) {
      placed(cy);
      return;
    }
    put(shapes, "<p:pic><p:nvPicPr><p:cNvPr id=\"", id, "\" name=\"Picture ", id,
        "\"/><p:cNvPicPr><a:picLocks "
        "noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill>"
        "<a:blip r:embed=\"",
        rid, "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>");
    xfrm(shapes, "a:xfrm", x, cursor, cx, cy);
    shapes += "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    placed(cy);
  }

  void table(const Table& t) {
    const std::size_t n = t.columns.size();
    std::vector<double> widths(n);
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double next = i + 1 < n ? t.columns[i + 1] : t.x1;
      widths[i] = std::max(20.0, next - t.columns[i]);
      total += widths[i];
    }
    const double s =
        total > 0 ? std::min(static_cast<double>(frame.content) / (total * 12700.0), 1.0) : 1.0;
    std::vector<std::int64_t> grid(n);
    std::int64_t cx = 0;
    for (std::size_t i = 0; i < n; ++i) {
      grid[i] = std::max<std::int64_t>(detail::round_i64(widths[i] * s * 12700.0), 127'000);
      cx = detail::sat_add(cx, grid[i]);
    }
    // Many narrow columns can outgrow the slide through their least width: the table is then
    // narrowed to the content width as a whole, so that it stays on the slide.
    double shrink = s;
    if (cx > frame.content && cx > 0) {
      const double fit = static_cast<double>(frame.content) / static_cast<double>(cx);
      shrink *= fit;
      cx = 0;
      for (auto& g : grid) {
        g = std::max<std::int64_t>(static_cast<std::int64_t>(static_cast<double>(g) * fit), 1);
        cx = detail::sat_add(cx, g);
      }
    }
    // The words shrink with the columns, down to 6 points, so that they fit their cells.
    const auto text_size = [shrink](double size) {
      return std::isfinite(size) ? std::max(size * shrink, std::min(size, 6.0)) : size;
    };
    std::int64_t cy = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(t.rows.size()), kRowHeight, &cy))
      cy = std::numeric_limits<std::int64_t>::max();
    cy = std::min(cy, kMaxEmu);
    if (dry) {
      placed(cy);
      return;
    }

    put(shapes, "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"", id, "\" name=\"Table ", id,
        "\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/>"
        "</p:nvGraphicFramePr>");
    xfrm(shapes, "p:xfrm", frame.margin_x, cursor, cx, cy);
    put(shapes, "<a:graphic><a:graphicData uri=\"", ooxml::kDrawingTable,
        "\"><a:tbl><a:tblPr/><a:tblGrid>");
    for (const auto g : grid) put(shapes, "<a:gridCol w=\"", g, "\"/>");
    shapes += "</a:tblGrid>";
    // Every cell carries the same thin grey border.
    std::string props = "<a:tcPr>";
    for (const char* side : {"lnL", "lnR", "lnT", "lnB"})
      put(props, "<a:", side,
          " w=\"12700\" cmpd=\"sng\"><a:solidFill><a:srgbClr val=\"999999\"/></a:solidFill></a:",
          side, ">");
    props += "</a:tcPr>";
    const std::string empty_body = "<a:txBody><a:bodyPr/><a:lstStyle/><a:p/></a:txBody>";
    for (const auto& row : t.rows) {
      put(shapes, "<a:tr h=\"", kRowHeight, "\">");
      std::uint64_t used = 0;
      for (const auto& cell : row) {
        const std::uint64_t span = std::max<std::uint32_t>(cell.span, 1);
        shapes += "<a:tc";
        if (span >= 2) put(shapes, " gridSpan=\"", span, "\"");
        put(shapes, "><a:txBody><a:bodyPr/><a:lstStyle/><a:p>",
            run_drawingml(cell.text, text_size(cell.size), cell.bold, cell.italic, cell.color),
            "</a:p></a:txBody>", props, "</a:tc>");
        for (std::uint64_t k = 1; k < span; ++k)
          put(shapes, "<a:tc hMerge=\"1\">", empty_body, props, "</a:tc>");
        used += span;
      }
      for (; used < n; ++used) put(shapes, "<a:tc>", empty_body, props, "</a:tc>");
      shapes += "</a:tr>";
    }
    shapes += "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    placed(cy);
  }
};

struct BodyEntry {
  std::int64_t top, left;
  const Block* block = nullptr;
  const Table* table = nullptr;
  const Image* image = nullptr;
};

// One paragraph of a block: its own line breaks become DrawingML line breaks, which readers
// keep as word boundaries.
std::string paragraph(std::string_view text, const Block& b) {
  std::string out = "<a:p>";
  std::size_t from = 0;
  while (true) {
    const auto end = text.find('\n', from);
    const auto line = text.substr(from, end == std::string_view::npos ? text.size() - from
                                                                       : end - from);
    const std::string run = run_drawingml(line, b.size, b.bold, b.italic, b.color);
    if (from > 0) put(out, "<a:br>", std::string_view(run).substr(5, run.find("<a:t>") - 5), "</a:br>");
    out += run;
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  out += "</a:p>";
  return out;
}

// Where a text's rows end when it is set `width` points wide in `size` point type: its own
// lines, each wrapped at words (a word longer than a row is cut). Rows are byte ranges of
// the text; the estimate of a character's width is generous, so the rows are rather too
// many than too few and the box that holds them does not run past the slide.
std::vector<std::size_t> row_ends(std::string_view text, double width, double size) {
  const double em = std::isfinite(size) ? std::max(size, 1.0) : 12.0;
  const auto per_row =
      static_cast<std::size_t>(std::clamp(std::floor(width / (em * 0.55)), 1.0, 1e6));
  std::vector<std::size_t> ends;
  std::size_t count = 0, last_space = std::string_view::npos, i = 0;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ends.push_back(i);
      count = 0, last_space = std::string_view::npos;
      continue;
    }
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte of the same character
    if (c == ' ') last_space = i;
    if (++count > per_row) {
      // Break after the last space of the row, or cut the word here.
      const std::size_t at = last_space != std::string_view::npos ? last_space : i;
      ends.push_back(at);
      count = 0, last_space = std::string_view::npos;
      i = at == i ? i - 1 : at;
    }
  }
  ends.push_back(text.size());
  return ends;
}

// The estimated height in points of a paragraph of `text`: rows at 1.3 times the size (at
// least 10 points) and 6 points after; never fewer rows than one for every 60 bytes.
double rows_of(std::string_view text, double width, double size) {
  return std::max({static_cast<double>(row_ends(text, width, size).size()),
                   std::ceil(static_cast<double>(text.size()) / 60.0), 1.0});
}

double paragraph_points(std::string_view text, double width, double size) {
  const double rows = rows_of(text, width, size);
  const double em = std::isfinite(size) ? size : 12.0;
  return rows * std::max(10.0, em) * 1.3 + 6;
}

// A text box's inner margins above and below its text, in points.
constexpr double kBoxInsets = 7.2;

// The slides one page becomes: its content stacked below the title, continued on a new slide
// under the same title whenever the next shape would pass the slide's foot. A text block or
// a table taller than a whole slide is split at a row; a picture is shrunk to the room.
struct PageSlides {
  const Frame& frame;
  std::vector<std::pair<std::string, std::string>>& media;
  std::vector<const Image*>& pictures;
  const Block* title = nullptr;
  std::int64_t title_height = 0;
  std::vector<std::pair<std::string, std::string>> done;
  Slide slide{frame, media, pictures, {}, {}, frame.margin_y};
  std::int64_t body_top = frame.margin_y;

  std::int64_t bottom() const { return frame.height - frame.margin_y; }
  std::int64_t room() const { return bottom() - slide.cursor; }
  bool fresh() const { return slide.cursor == body_top; }
  double content_points() const { return static_cast<double>(frame.content) / 12700.0; }

  void begin() {
    slide.shapes.clear(), slide.rels.clear();
    slide.id = 2, slide.local_pictures = 0;
    slide.cursor = frame.margin_y;
    if (title) {
      const Block& b = *title;
      slide.text_box("Title", title_height, slide.dry ? std::string() : paragraph(b.text, b));
      slide.cursor = detail::sat_add(slide.cursor, detail::sat_add(title_height, 228'600));
    }
    body_top = slide.cursor;
  }

  void finish() {
    if (slide.dry) {
      done.emplace_back();
      return;
    }
    std::string xml(ooxml::kDeclaration);
    put(xml, "<p:sld", namespaces(), "><p:cSld><p:spTree>", kRootGroup, slide.shapes,
        "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    std::string rels;
    ooxml::add_relationship(rels, "rIdLayout", ooxml::rel("slideLayout"),
                            "../slideLayouts/slideLayout1.xml");
    rels += slide.rels;
    done.emplace_back(std::move(xml), ooxml::relationships_part(rels));
  }

  void next_slide() {
    finish();
    begin();
  }

  std::size_t held = 0;  // paragraphs in the box being filled

  void add_paragraph(std::string& paragraphs, std::string_view text, const Block& b) {
    if (!slide.dry) paragraphs += paragraph(text, b);
    ++held;
  }

  void place_box(std::string& paragraphs, double& points) {
    if (held == 0) return;
    held = 0;
    const auto cy = std::max<std::int64_t>(std::min(emu(points), room()), 0);
    slide.text_box("TextBox", cy, paragraphs);
    slide.cursor = detail::sat_add(slide.cursor, detail::sat_add(cy, kGap));
    paragraphs.clear();
    points = kBoxInsets;
  }

  // A run of consecutive text blocks: as many paragraphs to a box as the slide has room for.
  void texts(std::span<const BodyEntry> run) {
    std::string paragraphs;
    double points = kBoxInsets;
    const double width = content_points();
    for (const auto& entry : run) {
      const Block& b = *entry.block;
      std::string_view rest = detail::trim(b.text);
      while (!rest.empty()) {
        const double need = paragraph_points(rest, width, b.size);
        if (emu(points + need) <= room()) {
          add_paragraph(paragraphs, rest, b);
          points += need;
          break;
        }
        if (held > 0 || !fresh()) {
          place_box(paragraphs, points);
          next_slide();
          continue;
        }
        // Taller than a whole slide: the rows that fit here, the rest on the next slide.
        const auto ends = row_ends(rest, width, b.size);
        std::size_t take = 1;
        while (take < ends.size() &&
               emu(points + paragraph_points(rest.substr(0, ends[take]), width, b.size)) <= room())
          ++take;
        const std::size_t cut = ends[take - 1] > 0 ? ends[take - 1] : rest.size();
        add_paragraph(paragraphs, rest.substr(0, cut), b);
        points += paragraph_points(rest.substr(0, cut), width, b.size);
        rest = detail::trim(rest.substr(cut));
        place_box(paragraphs, points);
        if (!rest.empty()) next_slide();
      }
    }
    place_box(paragraphs, points);
  }

  void table(const Table& t) {
    const auto rows_height = [](std::size_t n) {
      return std::min<std::int64_t>(static_cast<std::int64_t>(std::min<std::size_t>(n, 4000)) *
                                        kRowHeight,
                                    kMaxEmu);
    };
    if (rows_height(t.rows.size()) > room() && !fresh()) next_slide();
    if (rows_height(t.rows.size()) <= room()) {
      slide.table(t);
      return;
    }
    // Taller than a slide: as many rows to a slide as fit, at least one.
    const auto per_slide = static_cast<std::size_t>(std::max<std::int64_t>(room() / kRowHeight, 1));
    for (std::size_t from = 0; from < t.rows.size(); from += per_slide) {
      if (from > 0) next_slide();
      Table part = t;
      part.rows.assign(t.rows.begin() + static_cast<std::ptrdiff_t>(from),
                       t.rows.begin() + static_cast<std::ptrdiff_t>(
                                            std::min(t.rows.size(), from + per_slide)));
      slide.table(part);
    }
  }

  void picture(const Image& image) {
    if (image_height(image) > room() && !fresh()) next_slide();
    slide.picture(image, std::max<std::int64_t>(room(), 12'700));
  }

  std::int64_t image_height(const Image& image) const {
    const double w = std::max(1.0, image.x1 - image.x0), h = std::max(1.0, image.y1 - image.y0);
    const double s = std::min(content_points() / w, 1.0);
    return emu(h * s);
  }
};

// The slides of one page; when `dry`, empty ones, only to count them.
std::vector<std::pair<std::string, std::string>> write_slides(
    const Page& page, const Frame& frame, std::vector<std::pair<std::string, std::string>>& media,
    std::vector<const Image*>& pictures, bool dry) {
  const auto found = tables(page.blocks);
  const auto used = [&](std::size_t i) { return i < found.used.size() && found.used[i]; };
  PageSlides slides{frame, media, pictures};
  slides.slide.dry = dry;
  std::optional<std::size_t> title;
  for (std::size_t i = 0; i < page.blocks.size(); ++i) {
    if (used(i) || detail::trim(page.blocks[i].text).empty()) continue;
    if (!title ||
        detail::total_key(page.blocks[i].size) >= detail::total_key(page.blocks[*title].size))
      title = i;
  }
  if (title) {
    // A title that would take more than a third of the slide is body text: it could not be
    // repeated over the slides its page continues on.
    const Block& b = page.blocks[*title];
    const double rows = rows_of(b.text, slides.content_points(), b.size);
    const auto height = emu(std::max(36.0, b.size * 1.5 * rows));
    if (height <= (frame.height - 2 * frame.margin_y) / 3) {
      slides.title = &b;
      slides.title_height = height;
    } else {
      title.reset();
    }
  }
  std::vector<BodyEntry> body;
  for (std::size_t i = 0; i < page.blocks.size(); ++i)
    if (!used(i) && i != title)
      body.push_back({detail::total_key(page.blocks[i].y1), detail::total_key(page.blocks[i].x0),
                      &page.blocks[i]});
  for (const auto& t : found.tables)
    body.push_back({detail::total_key(t.y1), detail::total_key(t.x0), nullptr, &t});
  for (const auto& image : page.images)
    body.push_back(
        {detail::total_key(image.y1), detail::total_key(image.x0), nullptr, nullptr, &image});
  std::stable_sort(body.begin(), body.end(), [](const BodyEntry& a, const BodyEntry& b) {
    if (a.top != b.top) return a.top > b.top;
    return a.left < b.left;
  });

  slides.begin();
  for (std::size_t i = 0; i < body.size();) {
    if (body[i].block) {
      std::size_t end = i;
      while (end < body.size() && body[end].block) ++end;
      slides.texts(std::span(body).subspan(i, end - i));
      i = end;
    } else if (body[i].table) {
      slides.table(*body[i++].table);
    } else {
      slides.picture(*body[i++].image);
    }
  }
  slides.finish();
  return std::move(slides.done);
}

std::string theme() {
  std::string s(ooxml::kDeclaration);
  put(s, "<a:theme xmlns:a=\"", ooxml::kDrawingMain,
      "\" name=\"Office Theme\"><a:themeElements><a:clrScheme name=\"Office\"><a:dk1><a:sysClr "
      "val=\"windowText\" "
      "lastClr=\"000000\"/></a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>");
  const std::pair<const char*, const char*> colours[] = {
      {"dk2", "1F497D"},     {"lt2", "EEECE1"},     {"accent1", "4F81BD"}, {"accent2", "C0504D"},
      {"accent3", "9BBB59"}, {"accent4", "8064A2"}, {"accent5", "4BACC6"}, {"accent6", "F79646"},
      {"hlink", "0000FF"},   {"folHlink", "800080"}};
  for (const auto& [name, rgb] : colours)
    put(s, "<a:", name, "><a:srgbClr val=\"", rgb, "\"/></a:", name, ">");
  s += "</a:clrScheme><a:fontScheme name=\"Office\">";
  for (const char* font : {"majorFont", "minorFont"})
    put(s, "<a:", font,
        "><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:", font,
        ">");
  const std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  put(s, "</a:fontScheme><a:fmtScheme name=\"Office\"><a:fillStyleLst>", fill, fill, fill,
      "</a:fillStyleLst><a:lnStyleLst>");
  for (const char* w : {"9525", "25400", "38100"}) put(s, "<a:ln w=\"", w, "\">", fill, "</a:ln>");
  s += "</a:lnStyleLst><a:effectStyleLst>";
  for (int k = 0; k < 3; ++k) s += "<a:effectStyle><a:effectLst/></a:effectStyle>";
  put(s, "</a:effectStyleLst><a:bgFillStyleLst>", fill, fill, fill,
      "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>");
  return s;
}

}  // namespace

std::vector<std::uint8_t> pptx(std::span<const Page> pages, std::string_view title) {
  const Page blank{{}, {}, 0, 0};
  const Page& first = pages.empty() ? blank : pages.front();
  Frame frame{};
  frame.width = slide_length(first.width, 9'144'000);
  frame.height = slide_length(first.height, 6'858'000);
  // On a small slide the margins give way, to an eighth of the side at most, so that the
  // content keeps three quarters of it: a 1-inch slide keeps 54 points for its words.
  const auto margin = [](std::int64_t side) {
    return std::min(std::clamp<std::int64_t>(side / 16, 360'000, 914'400), side / 8);
  };
  frame.margin_x = margin(frame.width);
  frame.margin_y = margin(frame.height);
  frame.content = frame.width - 2 * frame.margin_x;

  std::vector<std::pair<std::string, std::string>> media;
  std::vector<const Image*> pictures;
  // A page may take several slides, and the parts that list the slides come first: a dry
  // layout counts them, so that each slide is written only when it goes into the archive.
  const std::span<const Page> laid = pages.empty() ? std::span<const Page>(&blank, 1) : pages;
  std::size_t slide_count = 0;
  {
    std::vector<std::pair<std::string, std::string>> scratch_media;
    std::vector<const Image*> scratch_pictures;
    for (const auto& page : laid)
      slide_count += write_slides(page, frame, scratch_media, scratch_pictures, true).size();
  }

  using namespace ooxml;
  using detail::decimal;
  zip::Zip archive;
  std::string part = content_types_start();
  put(part,
      "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
      "<Override PartName=\"/docProps/core.xml\" "
      "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/><Override "
      "PartName=\"/ppt/presentation.xml\" "
      "ContentType=\"application/"
      "vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/>"
      "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" "
      "ContentType=\"application/"
      "vnd.openxmlformats-officedocument.presentationml.slideMaster+xml\"/><Override "
      "PartName=\"/ppt/slideLayouts/slideLayout1.xml\" "
      "ContentType=\"application/"
      "vnd.openxmlformats-officedocument.presentationml.slideLayout+xml\"/><Override "
      "PartName=\"/ppt/theme/theme1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>");
  for (std::size_t l = 1; l <= slide_count; ++l)
    put(part, "<Override PartName=\"/ppt/slides/slide", l,
        ".xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slide+xml\"/>");
  part += "</Types>";
  archive.add("[Content_Types].xml", part, true);

  archive.add("_rels/.rels", package_rels("ppt/presentation.xml"), true);
  archive.add("docProps/core.xml", core_xml(esc(title)), true);

  part = kDeclaration;
  put(part, "<p:presentation", namespaces(),
      "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" "
      "r:id=\"rIdMaster1\"/></p:sldMasterIdLst><p:sldIdLst>");
  for (std::size_t l = 1; l <= slide_count; ++l)
    put(part, "<p:sldId id=\"", 255 + l, "\" r:id=\"rIdSld", l, "\"/>");
  put(part, "</p:sldIdLst><p:sldSz cx=\"", frame.width, "\" cy=\"", frame.height,
      "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>");
  archive.add("ppt/presentation.xml", part, true);

  std::string relationships;
  add_relationship(relationships, "rIdMaster1", rel("slideMaster"),
                   "slideMasters/slideMaster1.xml");
  for (std::size_t l = 1; l <= slide_count; ++l)
    add_relationship(relationships, "rIdSld" + std::to_string(l), rel("slide"),
                     "slides/slide" + std::to_string(l) + ".xml");
  archive.add("ppt/_rels/presentation.xml.rels", relationships_part(relationships), true);

  part = kDeclaration;
  put(part, "<p:sldMaster", namespaces(), "><p:cSld><p:spTree>", kRootGroup,
      "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" "
      "accent1=\"accent1\" "
      "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
      "accent6=\"accent6\" "
      "hlink=\"hlink\" folHlink=\"folHlink\"/><p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" "
      "r:id=\"rIdLayout1\"/></p:sldLayoutIdLst></p:sldMaster>");
  archive.add("ppt/slideMasters/slideMaster1.xml", part, true);

  relationships.clear();
  add_relationship(relationships, "rIdLayout1", rel("slideLayout"),
                   "../slideLayouts/slideLayout1.xml");
  add_relationship(relationships, "rIdTheme1", rel("theme"), "../theme/theme1.xml");
  archive.add("ppt/slideMasters/_rels/slideMaster1.xml.rels", relationships_part(relationships),
              true);

  part = kDeclaration;
  put(part, "<p:sldLayout", namespaces(), " type=\"blank\"><p:cSld><p:spTree>", kRootGroup,
      "</p:spTree></p:cSld></p:sldLayout>");
  archive.add("ppt/slideLayouts/slideLayout1.xml", part, true);

  relationships.clear();
  add_relationship(relationships, "rId1", rel("slideMaster"), "../slideMasters/slideMaster1.xml");
  archive.add("ppt/slideLayouts/_rels/slideLayout1.xml.rels", relationships_part(relationships),
              true);

  archive.add("ppt/theme/theme1.xml", theme(), true);

  std::size_t written = 0;
  for (const auto& page : laid)
    for (const auto& slide : write_slides(page, frame, media, pictures, false)) {
      const auto number = decimal(static_cast<std::int64_t>(++written));
      archive.add("ppt/slides/slide" + number + ".xml", slide.first, true);
      archive.add("ppt/slides/_rels/slide" + number + ".xml.rels", slide.second, true);
    }
  for (std::size_t m = 0; m < pictures.size(); ++m)
    archive.add("ppt/media/" + media[m].first, pictures[m]->data, false);
  return std::move(archive).finish();
}

}  // namespace folium_export::pptx
