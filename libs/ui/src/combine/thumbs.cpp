// The combine workspace's picture cache and its frame pass, and the read-outs of the
// control channel's state answer (thumbnails, preview).

#include "folium/ui/combine/thumbs.hpp"

#include <algorithm>
#include <cmath>

#include "folium/cos/utf8.hpp"
#include <tuple>
#include "folium/engine/jobs.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::combine_grid {

// Named, not anonymous: the files of this folder are compiled together in batches.
namespace thumbs_detail {

using namespace folium_render::raster;

// Puts a RenderPool behind the ThumbPool interface, through which the cache does all its drawing,
// so make_pool can supply another kind of pool.
class RealThumbPool final : public ThumbPool {
 public:
  explicit RealThumbPool(RenderPool pool) : pool_(std::move(pool)) {}
  void set_queue(const std::vector<RenderRequest>& requests) override { pool_.set_queue(requests); }
  std::optional<RenderedPage> try_recv() override { return pool_.try_recv(); }
  std::size_t threads() const override { return pool_.threads(); }
  bool is_inline() const override { return pool_.is_inline(); }
  // Moves the inner pool out, so nothing else may be called afterwards. Thumbs::retire() takes the
  // pool by value and destroys it right after this.
  folium_render::raster::Retiring retire() override { return std::move(pool_).retire(); }

 private:
  RenderPool pool_;
};

std::string thumb_texture_name(ThumbKey key) {
  return "combine-thumb-" + std::to_string(key.first) + "-" + std::to_string(key.second);
}

// Needs ascending pages; needs_of() sorts them before it returns.
bool has_page(const std::vector<std::uint64_t>& pages, std::uint64_t page) {
  return std::binary_search(pages.begin(), pages.end(), page);
}

// The cache's entry for a finished job: its picture uploaded as a texture, or why there is
// none. `park` tells whether the job's pool drew a page and may serve again; `uploaded`
// counts the bytes sent this frame.
Entry entry_of(loom_ui::gui::Context& ctx, const Job& done, const std::optional<RenderedPage>& got,
               std::uint32_t max_texture_side, std::uint64_t frame, bool& park,
               std::uint64_t& uploaded) {
  Entry e;
  e.ident = done.ident;
  e.used = frame;
  e.name = thumb_texture_name(done.key);
  if (!got) {
    // Reached for inline pools only: pass() goes on waiting when a threaded pool has no result
    // yet.
    e.error = "the page wasn't drawn";
  } else if (got->error) {
    e.error = *got->error;
  } else {
    // Set before the picture is checked: the pool did deliver a page, so it can serve again even
    // if this picture is refused below.
    park = true;
    const std::uint32_t limit =
        std::min(done.key == kPreviewKey ? kPreviewSide : kThumbSide, max_texture_side);
    if (got->width == 0 || got->height == 0 || got->width > limit || got->height > limit) {
      e.error = "the thumbnail came back " + std::to_string(got->width) + "\u00d7" +
                std::to_string(got->height) + " pixels";
    } else if (got->pixels.size() != static_cast<std::size_t>(got->width) * got->height) {
      // The copy below trusts the buffer to match the stated width and height, so a mismatch has
      // to stop here.
      e.error = "the thumbnail came back incomplete";
    } else {
      loom_ui::gui::Image image;
      image.width = static_cast<int>(got->width);
      image.height = static_cast<int>(got->height);
      const auto px = got->pixels.data();
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(px.data());
      image.rgba.assign(bytes, bytes + px.size() * 4);
      if (void* handle = ctx.textures().put(e.name, image)) {
        e.texture = handle;
        e.width = got->width;
        e.height = got->height;
        // Widened before multiplying, so the product isn't cut to 32 bits. A picture of 912 by
        // 1200 counts 4,377,600 bytes.
        e.bytes = static_cast<std::uint64_t>(got->width) * got->height * 4;
        uploaded += e.bytes;
      } else {
        e.error = "the thumbnail came back " + std::to_string(got->width) + "\u00d7" +
                  std::to_string(got->height) + " pixels";
      }
    }
  }
  return e;
}

}  // namespace thumbs_detail
using namespace thumbs_detail;

// A document is told apart by the address of its shared buffer, not by its contents: files sharing
// one buffer match, equal bytes in two buffers don't.
std::uint64_t data_of(const combine_ui::Buffer& bytes) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(bytes.get()));
}

// The pool is tied to the bytes and the password of this want, which is why a parked pool is
// reused only where both data and auth agree.
std::unique_ptr<ThumbPool> real_pool(const Want& want) {
  folium_render::raster::RenderConfig config;
  config.password = want.password;
  auto pool = RenderPool::with_mode(want.bytes, 1, config, false);
  return std::make_unique<RealThumbPool>(std::move(pool).without_replacements());
}

std::string debug_text(const ThumbState& state) {
  if (std::holds_alternative<thumb_state::None>(state)) return "None";
  if (std::holds_alternative<thumb_state::Pending>(state)) return "Pending";
  if (const auto* r = std::get_if<thumb_state::Ready>(&state))
    return "Ready { page: " + std::to_string(r->page) + ", width: " + std::to_string(r->width) +
           ", height: " + std::to_string(r->height) + " }";
  return "Failed(" + folium_cos::utf8::quoted(std::get<thumb_state::Failed>(state).message) + ")";
}

// The size is left out of the comparison on purpose: a picture of the wrong size still counts as
// needed, so look() can offer it until the right one is drawn.
bool ThumbNeeds::needed(ThumbKey key, const ThumbIdent& ident) const {
  if (key == kPreviewKey)
    return preview && ident.data == preview->data && ident.auth == preview->auth &&
           ident.page == preview->page;
  const auto it = sources.find(key.first);
  if (it == sources.end()) return false;
  return has_page(it->second.pages, key.second) && ident.data == it->second.data &&
         ident.auth == it->second.auth && ident.page == key.second;
}

// Collects, per source, the pages whose pictures may stay: the first taken page of each file, and
// all taken pages of an expanded one. Files of the same source share one record, whose data and
// auth come from the first of them.
ThumbNeeds needs_of(std::vector<combine_ui::CombineFile>& files, combine_ui::CombineTab& tab) {
  ThumbNeeds out;
  for (auto& file : files) {
    const auto check = file.checked_range();
    // A file whose range doesn't check asks for nothing, so its pictures go unless another file of
    // that source needs them.
    if (!check) continue;
    auto [it, fresh] = out.sources.try_emplace(file.source);
    if (fresh) {
      it->second.data = data_of(file.bytes);
      it->second.auth = file.auth;
    }
    // The check holds the number of pages taken, then the first of them, which means nothing when
    // the number is 0.
    if (check->first > 0) it->second.pages.push_back(check->second);
    if (tab.expanded.contains(file.id))
      if (const auto list = pages_shown(tab.page_lists, file); list && list->taken)
        it->second.pages.insert(it->second.pages.end(), list->taken->begin(), list->taken->end());
  }
  // Two files may take the same page, and an expanded file repeats its first one: 4, 0, 4 becomes
  // 0, 4. The order is what has_page() relies on.
  for (auto& [source, shown] : out.sources) {
    std::sort(shown.pages.begin(), shown.pages.end());
    shown.pages.erase(std::unique(shown.pages.begin(), shown.pages.end()), shown.pages.end());
  }
  return out;
}

// An entry for other bytes, auth or page counts as absent. One that matches is Ready at the exact
// size and Waiting with the older picture at another size, while an error is reported whatever the
// size.
Look Thumbs::look(ThumbKey key, const ThumbIdent& ident) {
  const auto it = entries.find(key);
  if (it == entries.end()) return look::Waiting{};
  Entry& e = it->second;
  if (e.ident.data != ident.data || e.ident.auth != ident.auth || e.ident.page != ident.page)
    return look::Waiting{};
  // Marks the entry as shown since the last pass, which keeps the texture budget from dropping it.
  e.used = frame;
  if (e.texture && e.ident.size == ident.size) return look::Ready{*e.texture};
  if (e.texture) return look::Waiting{*e.texture};
  if (e.error) return look::Failed{*e.error};
  return look::Waiting{};
}

// An entry wins over a running job, so a picture being redrawn at a new size still reads as Ready.
// Unlike look(), this doesn't mark the entry as used.
ThumbState Thumbs::state(ThumbKey key) const {
  if (const auto it = entries.find(key); it != entries.end()) {
    if (it->second.texture) return thumb_state::Ready{it->second.ident.page, it->second.width, it->second.height};
    if (it->second.error) return thumb_state::Failed{*it->second.error};
  }
  for (const Job& job : jobs)
    if (job.key == key) return thumb_state::Pending{};
  return thumb_state::None{};
}

// Only notes the request; finish() decides during the pass whether it becomes a job.
void Thumbs::want(const combine_ui::CombineFile& file, ThumbKey key, const ThumbIdent& ident,
                  float scale, bool visible) {
  // Written as a negation so that a scale that is not a number is refused too.
  if (!(scale > 0) || !std::isfinite(scale)) return;
  Want w;
  w.bytes = file.bytes;
  w.key = key;
  w.ident = ident;
  // The pool's workers keep their own copy of the password, whatever becomes of the file.
  if (file.password) w.password = std::make_shared<const std::string>(*file.password);
  w.scale = scale;
  w.visible = visible;
  wants.push_back(std::move(w));
}

// The iterator is invalid afterwards, so callers step on or look up anew. Without a context only
// the entry is erased and no texture is retired.
void Thumbs::drop_entry(loom_ui::gui::Context* ctx, std::map<ThumbKey, Entry>::iterator it) {
  // Retired, so that a new picture of the same name and size is uploaded afresh.
  if (ctx != nullptr && it->second.texture)
    ctx->textures().retire(it->second.name, static_cast<int>(it->second.width),
                           static_cast<int>(it->second.height));
  entries.erase(it);
}

// The handle is kept so that render_threads() can count threads that are still finishing. A null
// pool is accepted.
void Thumbs::retire(std::unique_ptr<ThumbPool> pool) {
  if (pool) retiring.push_back(pool->retire());
}

// Counts retired pools that still run as well as busy and parked ones, so replacing pools quickly
// can't push the number of threads past the limit. Retired pools that have stopped are forgotten
// here.
std::size_t Thumbs::render_threads() {
  std::erase_if(retiring, [](folium_render::raster::Retiring& r) { return r.running() == 0; });
  std::size_t n = 0;
  for (auto& r : retiring) n += r.running();
  for (const Job& job : jobs) n += job.pool->threads();
  for (const Open& o : open) n += o.pool->threads();
  return n;
}

// The preview's picture is left out, so opening a large page doesn't push the cards' pictures out.
std::uint64_t Thumbs::texture_bytes() const {
  std::uint64_t sum = 0;
  for (const auto& [key, e] : entries)
    if (key != kPreviewKey) sum += e.bytes;
  return sum;
}

void Thumbs::close(loom_ui::gui::Context* ctx) {
  while (!entries.empty()) drop_entry(ctx, entries.begin());
  wants.clear();
  for (Job& job : jobs) retire(std::move(job.pool));
  jobs.clear();
  for (Open& o : open) retire(std::move(o.pool));
  open.clear();
}

// Runs once a frame, on the wants gathered since the last pass. The order matters: what is no
// longer needed goes first, results come in next, and only then is new work started, so that a
// pool freed in this pass can be used again at once.
void Thumbs::pass(loom_ui::gui::Context& ctx, const ThumbsFrame& in) {
  auto& tab = *in.tab;
  auto& files = *in.files;
  // 1. Wanted pages.
  ThumbNeeds needs = needs_of(files, tab);
  // 2. The preview: closed when the workspace is not in front.
  if (!in.active) {
    // With the preview gone, needs.preview stays unset, and the steps below drop its picture and
    // its job.
    tab.preview.reset();
  } else if (tab.preview && tab.preview->page) {
    for (const auto& file : files)
      if (file.id == tab.preview->id) {
        // The size can be zero because needed() doesn't look at it.
        needs.preview = ThumbIdent{data_of(file.bytes), file.auth, *tab.preview->page, {0, 0}};
        break;
      }
  }
  // 3, 4. Entries no longer needed go; the others keep their textures alive.
  for (auto it = entries.begin(); it != entries.end();) {
    // Taken before the entry may be erased, which would make the iterator unusable.
    const auto next = std::next(it);
    if (!needs.needed(it->first, it->second.ident)) {
      drop_entry(&ctx, it);
    } else if (it->second.texture) {
      // Asked again in each pass, as the stored handle is only good while the texture store still
      // has the picture. If it is gone, the entry goes too, and the page can be wanted anew.
      const auto handle = ctx.textures().get(it->second.name, static_cast<int>(it->second.width),
                                             static_cast<int>(it->second.height));
      if (handle)
        it->second.texture = *handle;
      else
        entries.erase(it);
    }
    it = next;
  }
  // 5. Jobs no longer needed.
  {
    std::vector<Job> kept;
    for (Job& job : jobs) {
      if (needs.needed(job.key, job.ident))
        kept.push_back(std::move(job));
      else
        retire(std::move(job.pool));
    }
    jobs = std::move(kept);
  }
  // 6. Idle pools.
  {
    std::vector<Open> kept;
    for (Open& o : open) {
      if (in.now - o.used < kParkedSeconds)
        kept.push_back(std::move(o));
      else
        retire(std::move(o.pool));
    }
    open = std::move(kept);
  }
  // 7. Results.
  std::size_t taken = 0;
  std::uint64_t uploaded = 0;
  bool inline_polled = false;
  // The index stays put after a result, because the last job moves into the free place. The upload
  // limit is tested before each job, so one picture may overshoot it.
  for (std::size_t i = 0; i < jobs.size() && taken < kThumbResults && uploaded <= kThumbUploadBytes;) {
    const bool is_inline = jobs[i].pool->is_inline();
    // At most one inline pool is polled in a pass; the others wait for a later frame.
    if (is_inline && inline_polled) {
      ++i;
      continue;
    }
    inline_polled = inline_polled || is_inline;
    auto got = jobs[i].pool->try_recv();
    // A reused pool may still deliver the answer to an earlier request, which would put the wrong
    // page under this key.
    if (got && got->key.generation != jobs[i].request) got.reset();
    // A threaded pool is asked again next frame, while an inline pool with nothing to give is
    // finished and becomes an error entry.
    if (!got && !is_inline) {
      ++i;
      continue;
    }
    Job done = std::move(jobs[i]);
    if (i + 1 != jobs.size()) jobs[i] = std::move(jobs.back());
    jobs.pop_back();
    ++taken;
    // The result replaces what the key held; its texture goes first, so that a picture of
    // the same name and size is uploaded afresh.
    if (const auto old = entries.find(done.key); old != entries.end()) drop_entry(&ctx, old);
    bool park = false;
    Entry e = entry_of(ctx, done, got, in.max_texture_side, frame, park, uploaded);
    entries.emplace(done.key, std::move(e));
    // Keeps up to three pools for further pages of the same document; the rest are retired.
    if (park && done.pool->threads() <= 1 && open.size() <= 2)
      open.push_back(Open{std::move(done.pool), done.ident.data, done.ident.auth, in.now});
    else
      retire(std::move(done.pool));
  }
  // 8. New work.
  throttled_ = false;
  // Comes after the results, so finish() sees the new entries and doesn't ask for the same
  // pictures again.
  finish(needs, inline_polled);
  // 9. The texture budget.
  std::uint64_t sum = texture_bytes();
  if (sum > kThumbTextureBytes) {
    // Sorted by last use, oldest first. Entries used in this frame are exempt, so the sum may stay
    // above the budget when everything held is on screen.
    std::vector<std::pair<std::tuple<std::uint64_t, ThumbKey, std::uint64_t>, ThumbKey>> candidates;
    for (const auto& [key, e] : entries)
      if (key != kPreviewKey && e.used != frame && e.bytes != 0)
        candidates.push_back({{e.used, key, e.bytes}, key});
    std::sort(candidates.begin(), candidates.end());
    for (const auto& c : candidates) {
      if (sum <= kThumbTextureBytes) break;
      const auto it = entries.find(c.second);
      sum -= it->second.bytes;
      drop_entry(&ctx, it);
    }
  }
  // 10. The repaint.
  bool any_inline = false;
  for (const Job& job : jobs) any_inline = any_inline || job.pool->is_inline();
  // The next frame comes at once after a result or for an inline job, after 16 ms to poll running
  // threads, and after 0.1 s when work was held back. With only parked pools left, it comes when
  // their time is up, so step 6 can retire them.
  if (taken > 0 || any_inline)
    ctx.request_repaint();
  else if (!jobs.empty())
    ctx.request_repaint_after(0.016);
  else if (throttled_)
    ctx.request_repaint_after(0.1);
  else if (!open.empty())
    ctx.request_repaint_after(kParkedSeconds);
  // 11.
  ++frame;
}

// Turns the wants into jobs, most urgent first, on a parked pool where one fits and otherwise on a
// new one within the thread limit.
void Thumbs::finish(const ThumbNeeds& needs, bool inline_polled) {
  // The list starts empty each frame. A want that isn't served is forgotten, and whoever still
  // lacks the picture has to ask again.
  std::vector<Want> ws = std::exchange(wants, {});
  std::stable_sort(ws.begin(), ws.end(), [](const Want& a, const Want& b) {
    // False sorts before true: the preview comes first, then visible cards, then the rest. The
    // stable sort keeps the order of asking within each group.
    const auto rank = [](const Want& w) { return std::pair{w.key != kPreviewKey, !w.visible}; };
    return rank(a) < rank(b);
  });
  std::size_t count = render_threads();
  bool any_inline = false;
  for (const Job& job : jobs) any_inline = any_inline || job.pool->is_inline();
  // Treated as a full house, so no new pool is started beside an inline one.
  if (inline_polled || any_inline) count = kThumbThreads;
  const auto queue = [this](ThumbPool& pool, const Want& w) {
    RenderRequest r;
    r.page = static_cast<std::size_t>(w.ident.page);
    r.kind = folium_render::raster::RequestKind::Raster;
    r.scale = w.scale;
    // Numbered across all pools, so pass() can tell an answer to this request from an older one.
    r.generation = ++next_request;
    pool.set_queue({r});
    return next_request;
  };
  for (const Want& w : ws) {
    if (!needs.needed(w.key, w.ident)) continue;
    // One job per key at a time: a want for another size waits until the running job is done.
    if (std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.key == w.key; })) continue;
    // Holds for failed entries as well, so the same picture isn't tried again in every frame.
    if (const auto it = entries.find(w.key); it != entries.end() && it->second.ident == w.ident) continue;
    // A parked pool over the same document.
    const auto reuse = std::find_if(open.begin(), open.end(), [&](const Open& o) {
      return o.data == w.ident.data && o.auth == w.ident.auth && (!o.pool->is_inline() || !any_inline);
    });
    if (reuse != open.end()) {
      std::unique_ptr<ThumbPool> pool = std::move(reuse->pool);
      if (reuse + 1 != open.end()) *reuse = std::move(open.back());
      open.pop_back();
      const std::uint64_t request = queue(*pool, w);
      if (pool->is_inline()) {
        count = kThumbThreads;
        any_inline = true;
      }
      jobs.push_back(Job{std::move(pool), w.key, w.ident, request});
      continue;
    }
    // No thread is free. The longest parked pool is given up to make room, but its thread counts
    // until it has stopped, so the want has to wait for a later frame.
    if (count > kThumbThreads - 1) {
      const auto oldest = std::min_element(open.begin(), open.end(),
                                           [](const Open& a, const Open& b) { return a.used < b.used; });
      if (oldest != open.end()) {
        retire(std::move(oldest->pool));
        open.erase(oldest);
      }
      throttled_ = true;
      break;
    }
    // Without a pool the want is passed over and no error is recorded.
    std::unique_ptr<ThumbPool> pool = make_pool ? make_pool(w) : nullptr;
    if (!pool) continue;
    const std::uint64_t request = queue(*pool, w);
    if (pool->is_inline()) {
      count = kThumbThreads;
      any_inline = true;
    } else {
      ++count;
    }
    jobs.push_back(Job{std::move(pool), w.key, w.ident, request});
  }
}

}  // namespace folium_ui::combine_grid

namespace folium_ui {

// Passes the workspace's files, tab and clock to the cache's pass; a workspace that isn't showing
// loses its open preview there.
void CombineWorkspace::thumbs_frame(loom_ui::gui::Context& ctx) {
  combine_grid::ThumbsFrame in;
  in.files = &files;
  in.tab = &tab;
  in.active = showing();
  in.now = ctx.time();
  in.max_texture_side = workspace_.max_texture_side();
  thumbs.pass(ctx, in);
}

namespace {
// The first page a file takes, from the cached check when its range text is unchanged.
std::optional<std::uint64_t> first_taken(const combine_ui::CombineFile& file) {
  // A cached check made for an older range text would name the wrong page, so the text is compared
  // first.
  if (file.range_cache && file.range_cache->first == file.range) {
    const auto& check = file.range_cache->second;
    if (!check || check->first == 0) return std::nullopt;
    return check->second;
  }
  const auto pages = file.pages_taken();
  if (!pages || pages->empty()) return std::nullopt;
  return pages->front();
}
}  // namespace

// Gives one state per file, in the files' order; a file that takes no page gets None, so the
// positions still match.
std::vector<combine_grid::ThumbState> CombineWorkspace::thumbnails() const {
  std::vector<combine_grid::ThumbState> out;
  out.reserve(files.size());
  for (const auto& file : files) {
    const auto first = first_taken(file);
    out.push_back(first ? thumbs.state({file.source, *first})
                        : combine_grid::ThumbState{combine_grid::thumb_state::None{}});
  }
  return out;
}

std::optional<std::tuple<std::string, std::uint64_t, combine_grid::ThumbState>>
CombineWorkspace::preview() const {
  // The page is unset until the window has been drawn once, and until then there is nothing to
  // report.
  if (!tab.preview || !tab.preview->page) return std::nullopt;
  for (const auto& file : files)
    if (file.id == tab.preview->id)
      return std::tuple{file.name, *tab.preview->page, thumbs.state(combine_grid::kPreviewKey)};
  return std::nullopt;
}

}  // namespace folium_ui
