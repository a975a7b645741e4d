// The find over a tab's loaded text layers: searching again, merging a page whose text
// arrives, stepping through the matches and scrolling to the current one.

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "folium/render/text/search.hpp"
#include "folium/render/text/page_text.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::canvas {

namespace {

constexpr float kContextAbove = 60;  // points of the page shown above a flashed hit

// Matches in page order, then by start, kept stable.
void sort_matches(std::vector<FindMatch>& matches) {
  const auto before = [](const FindMatch& a, const FindMatch& b) {
    return a.page != b.page ? a.page < b.page : a.start < b.start;
  };
  // A search over the layers in page order comes out sorted already.
  if (std::is_sorted(matches.begin(), matches.end(), before)) return;
  std::stable_sort(matches.begin(), matches.end(), before);
}

// Text layers prepared for searching, by layer: preparing is most of a search's work, so a
// keystroke searches the prepared pages again instead of preparing every page anew. A
// layer never changes once made; an entry whose layer went is dropped at the next search.
// The find runs on the UI thread, so each thread keeps its own.
struct Prepared {
  std::weak_ptr<const folium_render::text::PageText> layer;
  folium_render::text::SearchText text;
};
thread_local std::map<const folium_render::text::PageText*, Prepared> t_prepared;

void drop_gone_layers() {
  std::erase_if(t_prepared, [](const auto& e) { return e.second.layer.expired(); });
}

// The layer prepared for the find's case option, prepared again when the option changed.
const folium_render::text::SearchText& prepared_text(
    const Find& find, const folium_render::text::SharedPageText& layer) {
  Prepared& slot = t_prepared[layer.get()];
  // A new layer at the address of one that went is not the old one.
  if (slot.layer.lock() != layer || slot.text.match_case() != find.match_case) {
    slot.layer = layer;
    slot.text = folium_render::text::SearchText(*layer, find.match_case);
  }
  return slot.text;
}

void search_page(const Find& find, std::uint64_t page,
                 const folium_render::text::SharedPageText& layer, std::vector<FindMatch>& out) {
  for (const auto& hit :
       folium_render::text::find_in(prepared_text(find, layer), find.last_query, find.whole_words,
                                    std::numeric_limits<std::size_t>::max()))
    out.push_back({page, hit.start, hit.end});
}

// The first match not before the current page, else the first of all.
std::optional<std::size_t> first_from(const std::vector<FindMatch>& matches, std::uint64_t page) {
  if (matches.empty()) return std::nullopt;
  for (std::size_t i = 0; i < matches.size(); ++i)
    if (matches[i].page >= page) return i;
  return 0;
}

}  // namespace

bool blank_query(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

std::string find_status(const Find& find, std::uint64_t searched, std::uint64_t page_count) {
  if (blank_query(find.query)) return {};
  const bool complete = searched >= page_count;
  if (!find.matches.empty()) {
    const std::uint64_t c = find.current ? *find.current + 1 : 0;
    return i18n::fmt(i18n::t("{c} of {n}{more}"), {{"c", std::to_string(c)},
                                                   {"n", std::to_string(find.matches.size())},
                                                   {"more", complete ? "" : "+"}});
  }
  if (!complete)
    return i18n::fmt(i18n::t("Searching\xE2\x80\xA6 {s}/{p}"),
                     {{"s", std::to_string(searched)}, {"p", std::to_string(page_count)}});
  return std::string(i18n::t("No matches"));
}

void DocView::open_find(bool panel) {
  if (!find) find = Find{};
  find->focus = true;
  if (panel) find->in_panel = true;
}

void DocView::rerun_find() {
  if (!find) return;
  find->last_query = find->query;
  find->matches.clear();
  find->current.reset();
  drop_gone_layers();
  if (blank_query(find->last_query)) return;
  for (const auto& [p, layer] : render.text_layers)  // ascending by page
    if (layer) search_page(*find, p, layer, find->matches);
  sort_matches(find->matches);
  find->current = first_from(find->matches, page);
  if (find->current) flash_match(find->matches[*find->current].page);
}

void DocView::refresh_find_page(std::uint64_t p, bool failed) {
  if (!find || blank_query(find->last_query)) return;
  drop_gone_layers();
  std::optional<FindMatch> kept;
  if (find->current && *find->current < find->matches.size()) kept = find->matches[*find->current];
  const bool had_current = find->current.has_value();
  std::erase_if(find->matches, [p](const FindMatch& m) { return m.page == p; });
  if (!failed) {
    if (auto it = render.text_layers.find(p); it != render.text_layers.end() && it->second)
      search_page(*find, p, it->second, find->matches);
    sort_matches(find->matches);
  }
  if (kept) {
    const auto at = std::find(find->matches.begin(), find->matches.end(), *kept);
    if (at != find->matches.end()) {
      find->current = static_cast<std::size_t>(at - find->matches.begin());
      return;
    }
  }
  find->current = first_from(find->matches, page);
  if (!had_current && !failed && find->current) flash_match(find->matches[*find->current].page);
}

void DocView::step_find(bool next) {
  if (!find || find->matches.empty()) return;
  const std::size_t n = find->matches.size();
  const std::size_t c = find->current.value_or(0) % n;
  find->current = next ? (c + 1) % n : (c + n - 1) % n;
  flash_match(find->matches[*find->current].page);
}

void DocView::flash_match(std::uint64_t p) {
  float f = 0;
  if (find && find->current && *find->current < find->matches.size()) {
    const FindMatch& m = find->matches[*find->current];
    const folium_render::text::PageText* layer = text_layer(m.page);
    if (layer != nullptr && m.start < layer->size() && p < page_heights.size() &&
        page_heights[p] > 0) {
      const float top = layer->glyphs()[m.start].rect.y0;
      f = std::clamp((top - kContextAbove) / page_heights[p], 0.0f, 1.0f);
    }
  }
  scrolling.scroll_to = ScrollTo{p, f};
  page = p;
}

}  // namespace folium_ui::canvas
