// Render requests of the page view, the tab's image caches with their budgets, results
// turned into textures, and the ports between the frame finish and the render pools.

#include "folium/ui/canvas/render.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

#include "folium/platform/log.hpp"
#include <set>
#include <tuple>
#include "folium/engine/session.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/render_ports.hpp"

namespace folium_ui::canvas {

namespace {

using namespace folium_render::raster;

// Turns the pictures and text a page view wants into render requests, trims them against what is
// already held and against byte budgets, and stores the results as textures. Control runs from
// update_render_scale to render_step, which leaves its list in view.render.requests, then to
// prepare_render_queue, which takes that list and evicts held images, and finally to receive,
// which passes results to receive_result. All of them share view.render, where a picture's key
// tells whether it still matches what is wanted. A result counts only while its request is in
// view.render.queue.
constexpr std::string_view kLog = "folium_ui::canvas";
// Both settle times are added to the caller's `now` and so share its unit.
constexpr double kZoomSettle = 0.35;
constexpr double kScrollSettle = 0.25;

// Subtracts the smaller from the larger because the values are unsigned: 2 - 5 would wrap to a
// huge number instead of giving 3.
std::uint64_t distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

// An empty string is blank too, since all_of holds for an empty range.
bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  });
}

bool find_active(const DocView& view) { return view.find && !blank(view.find->last_query); }

// A page whose text failed is not asked for again until page_changed or invalidate_content clears
// the record.
bool needs_text(const DocView& view, std::uint64_t page) {
  return !view.render.text_layers.contains(page) && !view.render.text_failed.contains(page);
}

// The cache key travels as the request's generation and comes back in the result's key, which is
// how receive_result tells page, thumbnail, print and grid pictures apart.
RenderRequest image_request(std::uint64_t page, std::uint64_t key, float scale,
                            std::optional<folium_render::raster::Tile> tile, bool preview) {
  RenderRequest r;
  r.page = static_cast<std::size_t>(page);
  r.kind = RequestKind::Raster;
  r.tile = tile;
  r.scale = scale;
  r.generation = key;
  r.interpreter_switch = preview;
  return r;
}

std::uint64_t map_bytes(const std::map<std::uint64_t, PageTex>& map) {
  std::uint64_t total = 0;
  for (const auto& [page, tex] : map) total = add_sat(total, tex.bytes());
  return total;
}

std::uint64_t tile_bytes(const std::map<TileKey, PageTex>& tiles) {
  std::uint64_t total = 0;
  for (const auto& [key, tex] : tiles) total = add_sat(total, tex.bytes());
  return total;
}

// Compares whole keys, so a request for the same page at another scale key does not match.
bool in_queue(const DocView& view, const folium_render::raster::work_queue::Key& key) {
  return std::any_of(view.render.queue.begin(), view.render.queue.end(), [&](const RenderRequest& r) {
    return folium_render::raster::work_queue::Key::of(r) == key;
  });
}

}  // namespace

// ---- The render step of the document area ----

bool update_render_scale(DocView& view, float pixels_per_point, double now) {
  // The key is refreshed on each call, but only a real change of scale restarts the settle time
  // and returns true. During a continuous zoom the deadline keeps moving, so slow pages wait until
  // the zoom rests.
  const float s = render_scale(view.zoom, pixels_per_point);
  view.render.scale_key = quantise(s);
  if (std::fabs(s - view.render.render_scale) > 1.1920929e-7f) {
    view.render.render_scale = s;
    view.render.zoom_settle_until = now + kZoomSettle;
    return true;
  }
  return false;
}

void retain_tiles(DocView& view, const std::vector<RasterWant>& wanted, float scale,
                  std::uint64_t key, std::uint64_t tile_bytes) {
  std::set<std::uint64_t> tiled;
  for (const auto& w : wanted)
    if (w.tile) tiled.insert(w.page);
  std::erase_if(view.render.tiles, [&](const auto& entry) {
    const TileKey& k = entry.first;
    // With page 5 current, tiles of pages 3 to 7 survive this test.
    if (distance(k.page, view.page) > 2) return true;
    return !(k.key == key || tiled.contains(k.page));
  });
  std::vector<std::pair<float, TileKey>> others;
  std::uint64_t current = 0;
  std::uint64_t stand_ins = 0;
  for (const auto& [k, tex] : view.render.tiles) {
    if (k.key == key) {
      current = add_sat(current, tex.bytes());
      continue;
    }
    stand_ins = add_sat(stand_ins, tex.bytes());
    // A tile key is its scale times 65536, and the logarithm makes equal ratios equally far. At
    // scale 1, the keys 131072 (scale 2) and 32768 (scale 0.5) both get 0.693.
    const float d = std::fabs(std::log((static_cast<float>(k.key) * 0x1p-16f) / scale));
    others.emplace_back(d, k);
  }
  const std::uint64_t room = current >= tile_bytes ? 0 : tile_bytes - current;
  if (others.size() <= 64 && stand_ins <= room) return;
  // strong_order also ranks NaN, which a plain less-than would not; the sort needs a consistent
  // order for whatever the logarithm yields.
  std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
    return std::strong_order(a.first, b.first) < 0;
  });
  std::uint64_t kept = 0;
  for (std::size_t i = 0; i < others.size(); ++i) {
    const std::uint64_t bytes = view.render.tiles.at(others[i].second).bytes();
    // Nearest scales are tried first, and one that does not fit does not end the search. With room
    // for 100 bytes and sizes 60, 50 and 30, the first and third stay and the second goes.
    if (i < 64 && add_sat(kept, bytes) <= room) {
      kept += bytes;
      continue;
    }
    view.render.tiles.erase(others[i].second);
  }
}

// Reads the scale and key that update_render_scale stored, so that has to run first. The input is
// taken by value because its wanted list is sorted in place. The return value says whether
// scrolling calls for another frame.
bool render_step(DocView& view, RenderStepInput in) {
  const float s = view.render.render_scale;
  const std::uint64_t k = view.render.scale_key;
  bool repaint = false;
  // Scroll settle.
  const Vec2 p = in.scroll_offset;
  if (std::hypot(p.x - view.render.scroll_probe.x, p.y - view.render.scroll_probe.y) > 2.0f) {
    view.render.scroll_settle_until = in.now + kScrollSettle;
    repaint = true;
  }
  // The probe moves on every call, so the test above measures the step since the last call and not
  // the total. Steps of one unit do not count as scrolling however many follow.
  view.render.scroll_probe = p;
  // Order: visible pages first, then by distance from the current page, whole page first.
  const std::set<std::size_t> visible(in.visible.begin(), in.visible.end());
  std::stable_sort(in.wanted.begin(), in.wanted.end(),
                   [&](const RasterWant& a, const RasterWant& b) {
                     // False sorts before true, hence the negation for visible pages; at equal
                     // distance a request without a tile comes before the tiles.
                     const auto key = [&](const RasterWant& w) {
                       return std::tuple(!visible.contains(w.page), distance(w.page, view.page),
                                         w.tile.has_value());
                     };
                     return key(a) < key(b);
                   });
  // Must run before the loop below, whose search for any tile of a page should see only tiles that
  // survive.
  retain_tiles(view, in.wanted, s, k, in.tile_bytes);
  std::vector<RenderRequest> out;
  const bool settling = in.now < view.render.zoom_settle_until || in.now < view.render.scroll_settle_until;
  for (const auto& w : in.wanted) {
    // A whole-page image at another scale or key than the current one is marked as a preview; a
    // tile is not.
    const bool preview = !w.tile && (w.scale != s || w.key != k);
    // Slow pages are those with a result that took 500 ms or more. While zoom or scroll settles
    // they are not redrawn if something can be shown meanwhile.
    if (settling && view.render.slow_pages.contains(w.page)) {
      const bool has_whole = view.render.textures.contains(w.page);
      if (w.tile) {
        const bool any_tile = std::any_of(view.render.tiles.begin(), view.render.tiles.end(),
                                          [&](const auto& e) { return e.first.page == w.page; });
        // For a tile, either the whole page image or a tile at whatever key is enough to wait
        // with.
        if (has_whole || any_tile) continue;
      } else if (w.key == k && has_whole) {
        continue;
      }
    }
    out.push_back(image_request(w.page, w.key, w.scale, w.tile, preview));
  }
  // Page text.
  std::vector<std::uint64_t> text_pages;
  // The hand tool alone asks for no text, though an active find below still does.
  if (!in.hand_tool)
    for (std::size_t page : in.visible)
      if (needs_text(view, page)) text_pages.push_back(page);
  if (find_active(view) && in.page_count > 0) {
    // A find needs the text of all pages, nearest ahead first and then wrapping round: with 5
    // pages and page 3 current the order is 3, 4, 0, 1, 2. The test for a page count above zero
    // also guards the modulo.
    for (std::uint64_t i = 0; i < in.page_count; ++i) {
      const std::uint64_t page = (view.page + i) % in.page_count;
      if (needs_text(view, page) &&
          std::find(text_pages.begin(), text_pages.end(), page) == text_pages.end())
        text_pages.push_back(page);
    }
  }
  for (std::uint64_t page : text_pages) {
    RenderRequest r;
    r.page = static_cast<std::size_t>(page);
    r.kind = RequestKind::Text;
    r.scale = 1.0f;
    // Text does not depend on the zoom, so its requests share one fixed key and scale.
    r.generation = kTextKey;
    out.push_back(r);
  }
  view.render.requests = std::move(out);
  // Later steps use this set to exempt visible pages from budgets and eviction, so it must match
  // the requests stored with it.
  view.render.visible.clear();
  for (std::size_t page : in.visible) view.render.visible.insert(page);
  return repaint;
}

// ---- The queue handed to the pool ----

void DocView::need_thumbnail(std::uint64_t p, bool on_screen) {
  // Collects wishes that prepare_render_queue turns into requests; a page outside the document is
  // ignored.
  if (p >= page_count) return;
  if (auto it = render.thumbs_wanted.find(p); it != render.thumbs_wanted.end()) {
    // Once marked as on screen, an entry is not downgraded by a later off-screen wish.
    it->second = it->second || on_screen;
    return;
  }
  if (render.thumbs_wanted.size() >= 256) {
    // When 256 pages are listed, an off-screen wish is refused, while an on-screen one replaces an
    // off-screen entry if there is one.
    if (!on_screen) return;
    auto hidden = std::find_if(render.thumbs_wanted.begin(), render.thumbs_wanted.end(),
                               [](const auto& e) { return !e.second; });
    if (hidden == render.thumbs_wanted.end()) return;
    render.thumbs_wanted.erase(hidden);
  }
  render.thumbs_wanted[p] = on_screen;
}

// The a_ sets record what is admitted and therefore kept, while `out` receives only what has to be
// drawn: an image already held at the right key is admitted but not requested. Pages, tiles and
// print images keep the order of render_step, followed by grid images, thumbnails and text.
std::vector<RenderRequest> DocView::prepare_render_queue(
    const std::vector<folium_render::inspect::PageInfo>& pages, float pixels_per_point,
    RasterBudget budget) {
  std::vector<RenderRequest> taken = std::move(render.requests);
  // A moved-from vector has no specified content, so it is emptied explicitly; the same requests
  // must not be taken twice.
  render.requests.clear();
  std::vector<RenderRequest> out;
  std::vector<RenderRequest> side;
  std::set<std::uint64_t> a_pages;
  std::set<TileKey> a_tiles;
  std::set<std::uint64_t> a_keys;
  std::uint64_t b_pages = 0;
  std::uint64_t b_tiles = 0;
  // A page without size information counts as 1 x 1.
  const auto size_of = [&](std::uint64_t p) -> std::pair<float, float> {
    if (p < pages.size()) return {pages[p].size[0], pages[p].size[1]};
    return {1, 1};
  };
  for (const auto& r : taken) {
    if (r.kind == RequestKind::Text) continue;
    if (r.page >= page_count) continue;
    // Grid images are outside the page and tile budgets and are queued after those requests.
    if (r.generation & kGridKey) {
      side.push_back(r);
      continue;
    }
    // A page with a recorded error is not tried again for printing until the error is cleared.
    if (r.generation & kPrintBit) {
      if (!render.render_errors.contains(r.page)) out.push_back(r);
      continue;
    }
    const bool vis = render.visible.contains(r.page);
    if (r.tile) {
      const TileKey tk{r.page, r.generation, r.tile->x, r.tile->y};
      const std::uint64_t t = add_sat(b_tiles, image_bytes(r.tile->width, r.tile->height));
      // A visible tile is admitted even beyond the budget, yet its bytes still count, leaving less
      // for hidden ones.
      if ((vis || t <= budget.tile_bytes) && !a_tiles.contains(tk)) {
        a_tiles.insert(tk);
        a_keys.insert(r.generation);
        b_tiles = t;
        auto held = render.tiles.find(tk);
        // A stale tile is requested again but stays held, so there is something to show until the
        // new one arrives.
        if (held == render.tiles.end() || render.stale_tiles.contains(tk)) out.push_back(r);
      }
      continue;
    }
    const auto [w, h] = size_of(r.page);
    const auto [pw, ph] = pixel_size(w, h, r.scale);
    const std::uint64_t total = add_sat(b_pages, image_bytes(pw, ph));
    // Visible pages pass both limits; a hidden page has to fit the bytes and the page count.
    if (!vis && (total > budget.page_bytes || a_pages.size() >= budget.page_limit)) continue;
    // The first request for a page wins, so the order set in render_step decides between several
    // scales.
    if (a_pages.contains(r.page)) continue;
    a_pages.insert(r.page);
    b_pages = total;
    auto held = render.textures.find(r.page);
    // page_changed sets a held image's key to kStaleKey, which makes this comparison fail and
    // brings a redraw while the old image stays.
    if (held == render.textures.end() || held->second.key != r.generation) out.push_back(r);
  }
  // Rule P: held page images nearest the current page stay within the budgets.
  {
    std::vector<std::uint64_t> rest;
    for (const auto& [p, tex] : render.textures)
      if (!a_pages.contains(p)) rest.push_back(p);
    // Images that were not requested this time compete for the rest of the budget, nearest page
    // first.
    std::stable_sort(rest.begin(), rest.end(), [this](std::uint64_t a, std::uint64_t b) {
      return distance(a, page) < distance(b, page);
    });
    for (std::uint64_t p : rest) {
      const std::uint64_t bytes = render.textures[p].bytes();
      // An image that is too large is passed over, and a smaller one farther away may still fit.
      if (a_pages.size() + 1 <= budget.page_limit && add_sat(b_pages, bytes) <= budget.page_bytes) {
        a_pages.insert(p);
        b_pages = add_sat(b_pages, bytes);
      }
    }
    std::erase_if(render.textures, [&](const auto& e) { return !a_pages.contains(e.first); });
  }
  // Rule Q: tiles at an admitted key that were not admitted themselves go.
  std::erase_if(render.tiles, [&](const auto& e) {
    return !a_tiles.contains(e.first) && a_keys.contains(e.first.key);
  });
  // A stale mark without its tile would have no meaning, so it goes with the tile.
  std::erase_if(render.stale_tiles, [&](const TileKey& k) { return !render.tiles.contains(k); });
  out.insert(out.end(), side.begin(), side.end());
  // Visible pages first: while one is missing, thumbnails and text wait.
  for (const auto& r : out) {
    // A page with a recorded error does not count as missing, or it would hold back thumbnails and
    // text for good. On the early return the text requests taken above are dropped, but
    // render_step asks again while the page has no layer.
    if (r.kind == RequestKind::Raster && r.generation < kPrintBit && render.visible.contains(r.page) &&
        !render.render_errors.contains(r.page))
      return out;
  }
  // Thumbnails.
  {
    std::vector<std::pair<std::uint64_t, bool>> listed(render.thumbs_wanted.begin(), render.thumbs_wanted.end());
    // On-screen thumbnails come first, then by page number, so they get the budget before the
    // others.
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
      return std::pair(!a.second, a.first) < std::pair(!b.second, b.first);
    });
    const std::size_t n = listed.size();
    // From here to the end of the block `budget` is the share of one thumbnail and hides the
    // parameter.
    std::uint64_t budget = kThumbBudget;
    // Divides by the count rounded up to a power of two: 5 thumbnails give a width of 3 for the
    // value 4, hence an eighth each. The scale, and with it the key, changes only when the count
    // passes a power of two, not with every added thumbnail.
    if (n >= 2) budget = kThumbBudget >> std::bit_width(static_cast<std::uint64_t>(n - 1));
    const float ppp = std::clamp(pixels_per_point, 0.25f, 4.0f);
    // Bytes grow with the square of the scale, hence the root; 307200 is 240 x 320 x 4. A share of
    // 76800 gives 0.98 x 0.5 = 0.49, unless the display's pixels per point ask for less.
    const float k = std::min(ppp, 0.98f * std::sqrt(static_cast<float>(budget) / 307200.0f));
    std::set<std::uint64_t> a_thumbs;
    std::uint64_t b_thumbs = 0;
    for (const auto& [p, on_screen] : listed) {
      if (p >= page_count) continue;
      const auto [w, h] = size_of(p);
      // Fits the page into a box of 240 x 320: a page of 612 x 792 gets the smaller of 0.392 and
      // 0.404, times k. The lower bound of 1 avoids a division by zero.
      const float s = std::min(240.0f / std::max(w, 1.0f), 320.0f / std::max(h, 1.0f)) * k;
      // The key contains the scale's bits, so a thumbnail held at another scale is drawn anew.
      const std::uint64_t key = kThumbBit | std::bit_cast<std::uint32_t>(s);
      const auto [pw, ph] = pixel_size(w, h, s);
      const std::uint64_t t = add_sat(b_thumbs, image_bytes(pw, ph));
      if (t > kThumbBudget) continue;
      if (render.render_errors.contains(p)) continue;
      // Admission also protects a thumbnail already held from being erased below, so it is
      // recorded before the check whether drawing is needed.
      a_thumbs.insert(p);
      b_thumbs = t;
      auto held = render.thumbs.find(p);
      if (held == render.thumbs.end() || held->second.key != key || render.stale_thumbs.contains(p))
        out.push_back(image_request(p, key, s, std::nullopt, true));
    }
    // Rule R.
    std::erase_if(render.thumbs, [&](const auto& e) { return !a_thumbs.contains(e.first); });
    std::erase_if(render.stale_thumbs, [&](std::uint64_t p) { return !a_thumbs.contains(p); });
  }
  // Rule S: text layers of the visible pages, the selection, the find, and 24 more.
  if (render.text_layers.size() >= 25 && !find_active(*this)) {
    // During an active find nothing is trimmed, since render_step would at once ask for the
    // removed layers again. Otherwise visible pages stay, with the 24 nearest of the rest.
    std::set<std::uint64_t> kept(render.visible.begin(), render.visible.end());
    std::vector<std::uint64_t> rest;
    for (const auto& [p, layer] : render.text_layers)
      if (!kept.contains(p)) rest.push_back(p);
    std::stable_sort(rest.begin(), rest.end(), [this](std::uint64_t a, std::uint64_t b) {
      return distance(a, page) < distance(b, page);
    });
    for (std::size_t i = 0; i < rest.size() && i < 24; ++i) kept.insert(rest[i]);
    std::erase_if(render.text_layers, [&](const auto& e) { return !kept.contains(e.first); });
  }
  for (const auto& r : taken)
    if (r.kind == RequestKind::Text) out.push_back(r);
  return out;
}

// ---- Results ----

namespace {

// The kind keeps the different pictures of one page apart, and the document part keeps equal page
// numbers of two documents apart.
std::string texture_name(const DocView& view, std::string_view kind, std::uint64_t page) {
  return std::string(kind) + "-" + view.doc.debug() + "-" + std::to_string(page);
}

// Uploads the pixels under `name`; none when the renderer refuses them.
std::optional<PageTex> upload(loom_ui::gui::Context& ctx, const std::string& name,
                              const RenderedPage& result, std::uint64_t key,
                              std::uint32_t max_side) {
  if (result.width == 0 || result.height == 0 || result.width > max_side ||
      result.height > max_side) {
    folium_platform::log::warn(kLog, name + ": " + std::to_string(result.width) + " x " +
                                         std::to_string(result.height) +
                                         " is larger than the renderer takes");
    return std::nullopt;
  }
  // The renderer reads the raster's own pixels; they are freed with the result, as soon as
  // the upload has taken them.
  const loom_ui::gui::ImageView image(static_cast<int>(result.width),
                                      static_cast<int>(result.height), result.pixels.bytes());
  // A page's pictures of one kind reuse the same name, so retire comes before put with that name
  // and the new size.
  ctx.textures().retire(name, image.width, image.height);
  void* handle = ctx.textures().put(name, image);
  if (handle == nullptr) {
    folium_platform::log::warn(kLog, name + ": the renderer refused the texture");
    return std::nullopt;
  }
  // The key is kept with the texture because later checks compare it with the wanted one.
  return PageTex{name, image.width, image.height, handle, key};
}

// Makes room in `map` for `bytes` by evicting the images farthest from the current page.
bool make_room(std::map<std::uint64_t, PageTex>& map, std::uint64_t bytes, std::uint64_t budget,
               const DocView& view, bool spare_visible) {
  // Every round removes one image or returns, so the loop ends. With page 5 current and pages 3, 4
  // and 9 held, page 9 goes first.
  while (add_sat(map_bytes(map), bytes) > budget) {
    auto victim = map.end();
    std::uint64_t far = 0;
    for (auto it = map.begin(); it != map.end(); ++it) {
      if (spare_visible && view.render.visible.contains(it->first)) continue;
      const std::uint64_t d = distance(it->first, view.page);
      if (victim == map.end() || d > far) {
        victim = it;
        far = d;
      }
    }
    // Nothing evictable is left, for example when the new image alone exceeds the budget.
    // Evictions already made stand.
    if (victim == map.end()) return false;
    map.erase(victim);
  }
  return true;
}

}  // namespace

// False only for the plain picture of a page that is not visible; text, tiles, thumbnails, print
// and grid images all count as showing.
bool shows_when_received(const DocView& view, const folium_render::raster::work_queue::Key& key) {
  const bool page_picture = key.kind != RequestKind::Text && !key.tile &&
                            (key.generation & (kPrintBit | kGridKey | kThumbBit)) == 0;
  return !page_picture || view.render.visible.contains(key.page);
}

// Returns the bytes stored, which receive adds up against its limit per call. Text, failures and
// dropped results return 0.
std::uint64_t receive_result(DocView& view, loom_ui::gui::Context& ctx, RenderedPage result,
                             std::uint32_t max_texture_side, bool drawn_now) {
  // Drops results whose request has left the queue. This is what keeps old content out after
  // invalidate_content, which empties the queue.
  if (!in_queue(view, result.key)) return 0;
  const std::uint64_t page = result.key.page;
  const std::uint64_t key = result.key.generation;
  // The next frame shows what the result brings, so it is asked for when it changes what
  // shows; a result taken before the pages are laid out shows in the frame that takes it.
  if (!drawn_now && shows_when_received(view, result.key)) ctx.request_repaint();
  if (result.key.kind == RequestKind::Text) {
    if (!result.error && result.text) {
      // The layer has to be in place before the find is refreshed for this page.
      view.render.text_layers[page] = result.text;
      view.refresh_find_page(page);
    } else if (result.error) {
      folium_platform::log::warn(kLog,
                                 "page " + std::to_string(page + 1) + " text: " + *result.error);
      // Recorded so that needs_text stops asking for this page on every frame.
      view.render.text_failed.insert(page);
      view.refresh_find_page(page, true);
    }
    return 0;
  }
  if (result.error) {
    folium_platform::log::warn(kLog, "page " + std::to_string(page + 1) + ": " + *result.error);
    // An image already held for the page is left alone; the error keeps thumbnails and print
    // images of it from being requested again.
    view.render.render_errors[page] = *result.error;
    return 0;
  }
  if (result.elapsed_ms >= 500) view.render.slow_pages.insert(page);
  // The pixel count has to match the stated size, because upload builds its image view from these
  // dimensions.
  if (result.pixels.size() != static_cast<std::size_t>(result.width) * result.height) return 0;
  const std::uint64_t b = image_bytes(result.width, result.height);
  const RasterBudget budget = raster_budget(ctx.textures().in_process_memory());
  // A texture the renderer cannot take is dropped before anything held gives way to it.
  if (result.width > max_texture_side || result.height > max_texture_side) {
    folium_platform::log::warn(
        kLog, "page " + std::to_string(page + 1) + ": " + std::to_string(result.width) + " x " +
                  std::to_string(result.height) + " is larger than the renderer takes");
    return 0;
  }
  // Key ranges select the cache: print keys lie below kGridKey and grid keys below kTextKey.
  if (key & kPrintBit && key < kGridKey) {
    auto tex = upload(ctx, texture_name(view, "print", page), result, key, max_texture_side);
    if (!tex) return 0;
    view.render.print_images[page] = std::move(*tex);
    return b;
  }
  if ((key & kGridKey) && key < kTextKey) {
    auto tex = upload(ctx, texture_name(view, "grid", page), result, key, max_texture_side);
    if (!tex) return 0;
    view.render.grid_images[page] = std::move(*tex);
    return b;
  }
  if (result.key.tile) {
    const auto& t = *result.key.tile;
    const TileKey tk{page, key, t.x, t.y};
    // The tile being replaced leaves first so that its bytes are not counted against its
    // successor.
    view.render.tiles.erase(tk);
    const std::uint64_t held = tile_bytes(view.render.tiles);
    const std::uint64_t room = held > budget.tile_bytes ? 0 : budget.tile_bytes - held;
    // A hidden tile has to fit the room left, while a visible one is stored even over budget.
    // Unlike pages, tiles evict nothing here.
    if (!view.render.visible.contains(page) && room < b) return 0;
    auto tex = upload(ctx,
                      "tile-" + view.doc.debug() + "-" + std::to_string(page) + "-" +
                          std::to_string(t.x) + "-" + std::to_string(t.y),
                      result, key, max_texture_side);
    if (!tex) return 0;
    view.render.tiles[tk] = std::move(*tex);
    view.render.stale_tiles.erase(tk);
    return b;
  }
  const bool thumb = (key & kThumbBit) != 0;
  // Thumbnails and page images share the steps below and differ in map, budget and name.
  auto& map = thumb ? view.render.thumbs : view.render.textures;
  // The picture held until now makes room for its successor, and stays when that is not
  // taken: a page never goes blank for a picture it could not keep.
  std::optional<PageTex> previous;
  if (auto it = map.find(page); it != map.end()) {
    previous = std::move(it->second);
    map.erase(it);
  }
  // Page images of visible pages are spared from eviction; among thumbnails none is spared.
  const bool fits =
      make_room(map, b, thumb ? kThumbBudget : budget.page_bytes, view, /*spare_visible=*/!thumb);
  const bool page_visible = !thumb && view.render.visible.contains(page);
  // A visible page is stored even when no room could be made. A thumbnail has no such exemption.
  if (!fits && !page_visible) {
    if (previous) map[page] = std::move(*previous);
    return 0;
  }
  auto tex = upload(ctx, texture_name(view, thumb ? "thumb" : "page", page), result, key,
                    max_texture_side);
  if (!tex) return 0;
  map[page] = std::move(*tex);
  if (thumb) {
    view.render.stale_thumbs.erase(page);
  } else {
    view.render.waiting_since.erase(page);
    // Hook: a signature drag picture held over this page gives way here.
  }
  // The page's own image now shows the fields' new values, unless tiles of it still wait.
  if (!thumb && std::ranges::none_of(view.render.stale_tiles, [page](const TileKey& tk) {
        return tk.page == page;
      }))
    std::erase_if(view.render.changed_values, [page](const auto& v) { return v.second == page; });
  // Reached with a page image or thumbnail stored; the bytes count towards the caller's limit.
  return b;
}

// Takes results until the pool has none or a limit on count, bytes or time is reached. The limits
// are tested after a result is handled, so a call makes progress even with an upload time of zero.
void receive(DocView& view, loom_ui::gui::Context& ctx, RenderPort& pool,
             std::uint32_t max_texture_side, double upload_seconds, bool drawn_now) {
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t stored = 0;
  for (int i = 0; i < kResultsPerFrame; ++i) {
    auto result = pool.try_recv();
    if (!result) break;
    stored = add_sat(stored,
                     receive_result(view, ctx, std::move(*result), max_texture_side, drawn_now));
    if (stored > kUploadBytesPerFrame) break;
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (spent.count() >= upload_seconds) break;
    // An inline pool gives one result per call, whatever time is left.
    if (pool.is_inline()) break;
  }
}

// Looks up each held texture by name and size and renews its handle. An entry the renderer no
// longer has is erased, so prepare_render_queue finds it missing and requests it again if it is
// still wanted.
void keep_textures(DocView& view, loom_ui::gui::Context& ctx) {
  const auto keep = [&ctx](auto& map) {
    for (auto it = map.begin(); it != map.end();) {
      auto handle = ctx.textures().get(it->second.name, it->second.width, it->second.height);
      if (!handle) {
        // erase returns the next position, so the iterator is advanced only on the other path.
        it = map.erase(it);
        continue;
      }
      it->second.texture = *handle;
      ++it;
    }
  };
  keep(view.render.textures);
  keep(view.render.tiles);
  keep(view.render.thumbs);
  keep(view.render.grid_images);
  keep(view.render.print_images);
}

// Drops the pictures and the marks that refer to them. Text layers, errors and the record of slow
// pages stay, as they do not depend on textures.
void release_images(DocView& view) {
  view.render.textures.clear();
  view.render.tiles.clear();
  view.render.thumbs.clear();
  view.render.grid_images.clear();
  view.render.print_images.clear();
  view.render.stale_thumbs.clear();
  view.render.stale_tiles.clear();
  view.render.waiting_since.clear();
}

// ---- Changes ----

void DocView::page_changed(std::uint64_t p) {
  // The image is kept under a key that matches no request, so the old picture shows until its
  // successor arrives.
  if (auto it = render.textures.find(p); it != render.textures.end()) it->second.key = kStaleKey;
  if (render.thumbs.contains(p)) render.stale_thumbs.insert(p);
  if (auto it = render.print_images.find(p); it != render.print_images.end()) it->second.key = kStaleKey;
  std::uint64_t k = render.scale_key;
  if (k == 0)
    for (const auto& [tk, tex] : render.tiles)
      if (tk.page == p) k = std::max(k, tk.key);
  std::erase_if(render.tiles, [&](const auto& e) { return e.first.page == p && e.first.key != k; });
  std::erase_if(render.stale_tiles, [&](const TileKey& tk) { return tk.page == p && tk.key != k; });
  // The tiles left are all at the key chosen above; the mark makes prepare_render_queue request
  // them again although they are held.
  for (const auto& [tk, tex] : render.tiles)
    if (tk.page == p) render.stale_tiles.insert(tk);
  // Earlier failures and timings belonged to the old content, so the page gets a new try.
  render.slow_pages.erase(p);
  render.text_failed.erase(p);
  render.render_errors.erase(p);
  render.text_layers.erase(p);
  // The selection goes together with the text layer it was made on.
  if (text_selection && text_selection->second == p) text_selection.reset();
  refresh_find_page(p, true);
  // Kept sorted for the drawing of edits, which reads and empties it.
  const auto at = std::lower_bound(render.changed_pages.begin(), render.changed_pages.end(), p);
  // Inserting at the lower bound keeps the order, and the test prevents duplicates: with 2 and 5
  // listed, 5 changes nothing and 3 goes between them.
  if (at == render.changed_pages.end() || *at != p) render.changed_pages.insert(at, p);
}

// The counterpart of page_changed for the whole document. Page images, print images and thumbnails
// stay as stale pictures, while tiles and grid images are dropped outright.
void DocView::invalidate_content() {
  for (auto& [p, tex] : render.textures) tex.key = kStaleKey;
  for (auto& [p, tex] : render.print_images) tex.key = kStaleKey;
  for (const auto& [p, tex] : render.thumbs) render.stale_thumbs.insert(p);
  render.grid_images.clear();
  render.tiles.clear();
  render.stale_tiles.clear();
  render.text_layers.clear();
  render.text_failed.clear();
  render.render_errors.clear();
  render.slow_pages.clear();
  render.waiting_since.clear();
  // With the queue empty, receive_result rejects whatever was still being drawn from the old
  // content.
  render.queue.clear();
  text_selection.reset();
  if (find) {
    // The query itself stays, so a find remains active and render_step asks for the text of the
    // pages again.
    find->matches.clear();
    find->current.reset();
  }
  // Hook: the form overlay's marks are emptied here once they exist.
}

// A snapshot computed on each call by walking the maps, so no running totals have to be kept in
// step with evictions.
RasterMemory DocView::raster_memory() const {
  RasterMemory m;
  m.thumbnail_count = render.thumbs.size();
  m.thumbnail_bytes = map_bytes(render.thumbs);
  m.page_count = render.textures.size();
  m.page_bytes = map_bytes(render.textures);
  m.tile_count = render.tiles.size();
  m.tile_bytes = tile_bytes(render.tiles);
  m.thumbnail_demand = render.thumbs_wanted.size();
  m.pending_requests = render.queue.size();
  return m;
}

// Returns copies in the order of the error map, with page numbers counted from zero, unlike the
// log messages.
std::vector<std::pair<std::uint64_t, std::string>> DocView::page_errors() const {
  return {render.render_errors.begin(), render.render_errors.end()};
}

}  // namespace folium_ui::canvas
