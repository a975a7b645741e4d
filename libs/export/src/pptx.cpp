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

  void text_box(std::string_view name, std::int64_t cy, const std::string& paragraphs) {
    put(shapes, "<p:sp><p:nvSpPr><p:cNvPr id=\"", id, "\" name=\"", name, " ", id,
        "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>");
    xfrm(shapes, "a:xfrm", frame.margin_x, cursor, frame.content, cy);
    put(shapes,
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody>"
        "<a:bodyPr wrap=\"square\" rtlCol=\"0\"><a:spAutoFit/></a:bodyPr><a:lstStyle/>",
        paragraphs, "</p:txBody></p:sp>");
    ++id;
  }

  void picture(const Image& image) {
    const auto n = pictures.size() + 1;
    pictures.push_back(&image);
    const auto file = detail::media_name(n, image.ext);
    ++local_pictures;
    const auto rid = "rIdImg" + detail::decimal(static_cast<std::int64_t>(local_pictures));
    ooxml::add_relationship(rels, rid, ooxml::rel("image"), "../media/" + file);
    media.emplace_back(file, rid);
    const double w = std::max(1.0, image.x1 - image.x0), h = std::max(1.0, image.y1 - image.y0);
    const double s = std::min(static_cast<double>(frame.content) / 12700.0 / w, 1.0);
    const auto cx = std::min(frame.content, emu(w * s));
    const auto cy = emu(h * s);
    const auto x = frame.margin_x + (frame.content - cx) / 2;
    put(shapes, "<p:pic><p:nvPicPr><p:cNvPr id=\"", id, "\" name=\"Picture ", id,
        "\"/><p:cNvPicPr><a:picLocks "
        "noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill>"
        "<a:blip r:embed=\"",
        rid, "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>");
    xfrm(shapes, "a:xfrm", x, cursor, cx, cy);
    shapes += "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    ++id;
    cursor = detail::sat_add(cursor, detail::sat_add(cy, kGap));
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
    std::int64_t cy = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(t.rows.size()), kRowHeight, &cy))
      cy = std::numeric_limits<std::int64_t>::max();
    cy = std::min(cy, kMaxEmu);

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
            run_drawingml(cell.text, cell.size, cell.bold, cell.italic, cell.color),
            "</a:p></a:txBody>", props, "</a:tc>");
        for (std::uint64_t k = 1; k < span; ++k)
          put(shapes, "<a:tc hMerge=\"1\">", empty_body, props, "</a:tc>");
        used += span;
      }
      for (; used < n; ++used) put(shapes, "<a:tc>", empty_body, props, "</a:tc>");
      shapes += "</a:tr>";
    }
    shapes += "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    ++id;
    cursor = detail::sat_add(cursor, detail::sat_add(cy, kGap));
  }
};

struct BodyEntry {
  std::int64_t top, left;
  const Block* block = nullptr;
  const Table* table = nullptr;
  const Image* image = nullptr;
};

std::pair<std::string, std::string> write_slide(
    const Page& page, const Frame& frame, std::vector<std::pair<std::string, std::string>>& media,
    std::vector<const Image*>& pictures) {
  const auto found = tables(page.blocks);
  const auto used = [&](std::size_t i) { return i < found.used.size() && found.used[i]; };
  std::optional<std::size_t> title;
  for (std::size_t i = 0; i < page.blocks.size(); ++i) {
    if (used(i) || detail::trim(page.blocks[i].text).empty()) continue;
    if (!title ||
        detail::total_key(page.blocks[i].size) >= detail::total_key(page.blocks[*title].size))
      title = i;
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

  Slide slide{frame, media, pictures, {}, {}, frame.margin_y};
  if (title) {
    const Block& b = page.blocks[*title];
    const auto height = emu(std::max(36.0, b.size * 1.5));
    slide.text_box("Title", height,
                   "<a:p>" + run_drawingml(b.text, b.size, b.bold, b.italic, b.color) + "</a:p>");
    slide.cursor = detail::sat_add(slide.cursor, detail::sat_add(height, 228'600));
  }
  for (std::size_t i = 0; i < body.size();) {
    if (body[i].block) {
      std::string paragraphs;
      double points = 0;
      for (; i < body.size() && body[i].block; ++i) {
        const Block& b = *body[i].block;
        put(paragraphs, "<a:p>", run_drawingml(b.text, b.size, b.bold, b.italic, b.color),
            "</a:p>");
        const double lines = std::max(std::ceil(static_cast<double>(b.text.size()) / 60.0), 1.0);
        points += lines * std::max(10.0, b.size) * 1.3 + 6;
      }
      const auto cy = emu(points);
      slide.text_box("TextBox", cy, paragraphs);
      slide.cursor = detail::sat_add(slide.cursor, detail::sat_add(cy, kGap));
    } else if (body[i].table) {
      slide.table(*body[i].table);
      ++i;
    } else {
      slide.picture(*body[i].image);
      ++i;
    }
  }

  std::string xml(ooxml::kDeclaration);
  put(xml, "<p:sld", namespaces(), "><p:cSld><p:spTree>", kRootGroup, slide.shapes,
      "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
  std::string rels;
  ooxml::add_relationship(rels, "rIdLayout", ooxml::rel("slideLayout"),
                          "../slideLayouts/slideLayout1.xml");
  rels += slide.rels;
  return {std::move(xml), ooxml::relationships_part(rels)};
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
  frame.margin_x = std::clamp<std::int64_t>(frame.width / 16, 360'000, 914'400);
  frame.margin_y = std::clamp<std::int64_t>(frame.height / 16, 360'000, 914'400);
  frame.content = frame.width - 2 * frame.margin_x;

  std::vector<std::pair<std::string, std::string>> media;
  std::vector<const Image*> pictures;
  const std::size_t slide_count = std::max<std::size_t>(pages.size(), 1);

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

  // Each slide goes into the archive as soon as it is written, so only one is held at a time.
  for (std::size_t l = 0; l < slide_count; ++l) {
    const auto slide = write_slide(pages.empty() ? blank : pages[l], frame, media, pictures);
    const auto number = decimal(static_cast<std::int64_t>(l + 1));
    archive.add("ppt/slides/slide" + number + ".xml", slide.first, true);
    archive.add("ppt/slides/_rels/slide" + number + ".xml.rels", slide.second, true);
  }
  for (std::size_t m = 0; m < pictures.size(); ++m)
    archive.add("ppt/media/" + media[m].first, pictures[m]->data, false);
  return std::move(archive).finish();
}

}  // namespace folium_export::pptx
