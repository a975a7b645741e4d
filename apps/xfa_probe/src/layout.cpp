// Lays a PDF's XFA form out as the program does and prints the pages it gives; reads a
// picture file's kind and pixel size from its header.

#include "layout.hpp"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "folium/xfa/data.hpp"
#include "folium/xfa/image.hpp"
#include "folium/xfa/layout.hpp"
#include "folium/xfa/xfa.hpp"

namespace xfa_probe {
namespace {

using folium_probe::fail;
using nlohmann::json;
namespace lay = folium_xfa::layout;

// Serves two commands that each print one JSON line: one lays out a form, the other reads a
// picture's header. For a form, the template and any data go through the layout engine, and the
// resulting pages are walked item by item, with each item reduced to a kind and a rectangle. A
// failed step ends the command with its message, except that unreadable packets only mean a layout
// without data.
const char* widget_kind(const lay::WidgetKind& kind) {
  // The names are picked by the variant's index, so they must stay in the order of its
  // alternatives; a new alternative needs its name at the same place.
  static constexpr const char* kNames[] = {"text",  "password", "choice", "signature", "image",
                                           "date",  "checkbox", "radio",  "button"};
  return kNames[kind.index()];
}

// The visitor has one overload for each kind of item, so an alternative that none of them accepts
// stops the build instead of going unprinted.
json item_json(const lay::Item& item) {
  struct V {
    json operator()(const lay::items::Rect& r) const {
      return {{"kind", "rect"}, {"rect", {r.x, r.y, r.w, r.h}}};
    }
    json operator()(const lay::items::Line& l) const {
      // The ends may come in either order. A line from (50, 20) to (10, 20) gives [10, 20, 40, 0],
      // so a level line has no height.
      return {{"kind", "line"},
              {"rect", {std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)}}};
    }
    json operator()(const lay::items::Text& t) const {
      // The item's y is treated as the baseline, with the top 0.8 of the size above it: size 10 at
      // y 100 gives a top of 92.
      return {{"kind", "text"},
              {"rect", {t.x, t.y - 0.8 * t.style.size, folium_xfa::text::width(t.text, t.style), t.style.size}},
              {"text", t.text}};
    }
    json operator()(const lay::items::Image& i) const {
      return {{"kind", "image"}, {"rect", {i.x, i.y, i.w, i.h}}};
    }
    json operator()(const lay::items::WidgetRef& w) const {
      return {{"kind", "widget"}, {"rect", {w.widget->x, w.widget->y, w.widget->w, w.widget->h}}};
    }
  };
  return std::visit(V{}, item);
}

}  // namespace

int layout(const folium_probe::Words& words) {
  auto doc = folium_probe::open_document(words[1]);
  if (!doc) return fail(doc.error().message());
  auto form = folium_xfa::script::template_of(*doc);
  if (!form) return fail(form.error().message());
  const auto read = folium_xfa::packets::read_packets(*doc);
  std::optional<folium_xfa::data::DataNode> data;
  if (read && *read) data = folium_xfa::data::parse_datasets((*read)->text);
  // The data is passed by pointer, null when there is none, so the optional must live until the
  // call returns.
  const auto laid = lay::layout(*form, data ? &*data : nullptr);
  if (!laid) return fail(laid.error().message());
  json pages = json::array();
  for (const auto& page : laid->pages) {
    json items = json::array();
    json widgets = json::array();
    for (const auto& item : page.items) {
      items.push_back(item_json(item));
      // A widget goes into both lists: as a plain rectangle among the items, keeping its place in
      // their order, and with its name and som here.
      if (const auto* w = std::get_if<lay::items::WidgetRef>(&item)) {
        const auto& wd = *w->widget;
        widgets.push_back({{"kind", widget_kind(wd.kind)},
                           {"name", wd.name},
                           {"som", wd.som},
                           {"rect", {wd.x, wd.y, wd.w, wd.h}}});
      }
    }
    pages.push_back({{"width", page.width}, {"height", page.height}, {"items", items}, {"widgets", widgets}});
  }
  const json out = {{"pages", pages}, {"warnings", laid->warnings}};
  return folium_probe::print(out.dump() + "\n");
}

int image(const folium_probe::Words& words) {
  const auto bytes = folium_probe::read_bytes(words[1]);
  if (!bytes) return fail("cannot read " + words[1]);
  // The view borrows the bytes, so they must outlive both header reads.
  const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  const auto kind = folium_xfa::image::kind(view);
  const auto size = folium_xfa::image::header_size(view);
  static constexpr const char* kKinds[] = {"jpeg", "png", "gif"};
  // The enum's value picks the name, so the two orders must agree. Kind and size are read
  // separately, and either can be null without the command failing.
  const json out = {{"kind", kind ? json(kKinds[static_cast<int>(*kind)]) : json()},
                    {"size", size ? json::array({size->first, size->second}) : json()}};
  return folium_probe::print(out.dump() + "\n");
}

}  // namespace xfa_probe
