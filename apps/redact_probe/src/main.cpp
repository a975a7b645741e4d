// A developer probe over redaction marks and the content rewriting under them.
//
//   quire_redact_probe marks FILE
//     prints the document's redaction marks as one line of JSON: an array of objects with
//     page (from 0), id ([number, generation]), rects ([[x0, y0, x1, y1], ...]), fill
//     ([r, g, b] or null), text, font_size, text_color, align, font ("Helvetica", "Times"
//     or "Courier") and repeat.
//
//   quire_redact_probe process IN OUT
//     takes what lies under the marks out of every page of IN (the marks themselves stay),
//     writes OUT as a full rewrite and prints the counters as one line of JSON.
//
//   quire_redact_probe apply IN OUT
//     applies every mark of IN for good (content, covered comments and fields, XFA, overlays,
//     verification), writes OUT as a full rewrite and prints the counters as one line of JSON.
//
// On failure it writes the message to standard error and exits with 1.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/probe/probe.hpp"
#include "folium/redact/page.hpp"
#include "folium/redact/redact.hpp"

namespace {

using folium_probe::fail;
using folium_probe::Words;

const char* font_name(folium_redact::MarkFont font) {
  switch (font) {
    case folium_redact::MarkFont::Times: return "Times";
    case folium_redact::MarkFont::Courier: return "Courier";
    case folium_redact::MarkFont::Helvetica: break;
  }
  return "Helvetica";
}

nlohmann::json rect_json(const folium_redact::Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

int print_marks(const Words& words) {
  auto doc = folium_probe::open_document(words.at(1));
  if (!doc) return fail(doc.error().message());
  nlohmann::json out = nlohmann::json::array();
  for (const auto& mark : folium_redact::marks(*doc)) {
    nlohmann::json rects = nlohmann::json::array();
    for (const auto& r : mark.rects) rects.push_back(rect_json(r));
    out.push_back({
        {"page", mark.page},
        {"id", {mark.id.num, mark.id.gen}},
        {"rects", rects},
        {"fill", mark.fill ? nlohmann::json(*mark.fill) : nlohmann::json(nullptr)},
        {"text", mark.text},
        {"font_size", mark.font_size},
        {"text_color", mark.text_color},
        {"align", mark.align},
        {"font", font_name(mark.font)},
        {"repeat", mark.repeat},
    });
  }
  return folium_probe::print(out.dump() + "\n");
}

int process(const Words& words) {
  auto doc = folium_probe::open_document(words.at(1));
  if (!doc) return fail(doc.error().message());
  std::map<std::size_t, std::vector<folium_redact::Rect>> by_page;
  for (const auto& mark : folium_redact::marks(*doc))
    by_page[mark.page].insert(by_page[mark.page].end(), mark.rects.begin(), mark.rects.end());
  folium_redact::Tally tally;
  for (const auto& [page, rects] : by_page)
    if (auto done = folium_redact::redact_page(*doc, page, rects, tally); !done)
      return fail(done.error().message());
  doc->needs_full_rewrite = true;
  auto bytes = folium_cos::writer::write_full(*doc, {});
  if (!bytes) return fail(bytes.error().message());
  if (const int status = folium_probe::write_out(words.at(2), *bytes); status != 0) return status;
  const nlohmann::json counts = {
      {"glyphs_removed", tally.glyphs_removed},   {"images_removed", tally.images_removed},
      {"images_cleared", tally.images_cleared},   {"paths_removed", tally.paths_removed},
      {"paths_clipped", tally.paths_clipped},     {"forms_rewritten", tally.forms_rewritten},
      {"forms_removed", tally.forms_removed},     {"tags_changed", tally.tags_changed},
  };
  return folium_probe::print(counts.dump() + "\n");
}

int apply(const Words& words) {
  auto doc = folium_probe::open_document(words.at(1));
  if (!doc) return fail(doc.error().message());
  const auto tally = folium_redact::apply(*doc, std::nullopt);
  if (!tally) return fail(tally.error().message());
  auto bytes = folium_cos::writer::write_full(*doc, {});
  if (!bytes) return fail(bytes.error().message());
  if (const int status = folium_probe::write_out(words.at(2), *bytes); status != 0) return status;
  const nlohmann::json counts = {
      {"marks_applied", tally->marks_applied},       {"pages_redacted", tally->pages_redacted},
      {"glyphs_removed", tally->glyphs_removed},     {"images_removed", tally->images_removed},
      {"images_cleared", tally->images_cleared},     {"paths_removed", tally->paths_removed},
      {"paths_clipped", tally->paths_clipped},       {"forms_rewritten", tally->forms_rewritten},
      {"forms_removed", tally->forms_removed},       {"comments_removed", tally->comments_removed},
      {"fields_removed", tally->fields_removed},     {"tags_changed", tally->tags_changed},
      {"xfa_removed", tally->xfa_removed},
  };
  return folium_probe::print(counts.dump() + "\n");
}

constexpr std::string_view kUsage =
    "usage: quire_redact_probe marks FILE\n"
    "       quire_redact_probe process IN OUT\n"
    "       quire_redact_probe apply IN OUT";

}  // namespace

int main(int argc, char** argv) {
  const folium_probe::Command commands[] = {
      {"marks", 1, 1, print_marks},
      {"process", 2, 2, process},
      {"apply", 2, 2, apply},
  };
  return folium_probe::run_command(argc, argv, commands, kUsage);
}
