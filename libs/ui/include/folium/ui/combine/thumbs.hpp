#pragma once
// The combine workspace's picture cache: the cards and the preview look pictures up and
// leave wants; once a frame, after drawing, the cache renders what is missing on small
// pools of its own (one page a job, one worker a pool, at most three render threads),
// turns pixels into textures, forgets what no file needs and trims to 32 MiB. Everything
// runs on the UI thread; the workers only ever read shared handles of a file's bytes and
// password, which they keep alive themselves, so a file removed, a tab closed or the
// program quitting while a page renders never frees what a worker reads.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/render/raster/render_pool.hpp"
#include "folium/ui/combine/model.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::combine_grid {

// (source, page).
using ThumbKey = std::pair<std::uint64_t, std::uint64_t>;
// The preview's own key: no file has this source.
inline constexpr ThumbKey kPreviewKey{~std::uint64_t{0}, 0};

// Budgets of the frame pass.
inline constexpr std::size_t kThumbResults = 4;
inline constexpr std::uint64_t kThumbUploadBytes = 8'388'607;
inline constexpr std::uint64_t kThumbTextureBytes = 33'554'432;
inline constexpr std::uint32_t kThumbSide = 1536;
inline constexpr std::uint32_t kPreviewSide = 2048;
inline constexpr std::size_t kThumbThreads = 3;
inline constexpr double kParkedSeconds = 2.0;

// What a picture was made from; current only while all four match.
struct ThumbIdent {
  std::uint64_t data = 0;
  std::uint64_t auth = 0;
  std::uint64_t page = 0;
  std::pair<std::uint32_t, std::uint32_t> size{0, 0};
  friend bool operator==(const ThumbIdent&, const ThumbIdent&) = default;
};

// The identity of a file's bytes: the shared buffer's address.
std::uint64_t data_of(const combine_ui::Buffer& bytes);

// One picture a drawer asks for.
struct Want {
  combine_ui::Buffer bytes;
  ThumbKey key;
  ThumbIdent ident;
  std::shared_ptr<const std::string> password;
  float scale = 1;
  bool visible = false;
};

// The render pool one job runs on: the real pool, or a test's stand-in.
class ThumbPool {
 public:
  virtual ~ThumbPool() = default;
  virtual void set_queue(const std::vector<folium_render::raster::RenderRequest>& requests) = 0;
  virtual std::optional<folium_render::raster::RenderedPage> try_recv() = 0;
  virtual std::size_t threads() const = 0;
  virtual bool is_inline() const = 0;
  // Stops the pool without waiting; the handles of its threads are kept to poll.
  virtual folium_render::raster::Retiring retire() = 0;
};
// Makes the pool for a want: over its bytes, with its password.
using PoolMaker = std::function<std::unique_ptr<ThumbPool>(const Want&)>;
// One worker thread over the bytes, no replacements for timed-out workers.
std::unique_ptr<ThumbPool> real_pool(const Want& want);

struct Entry {
  std::optional<void*> texture;
  std::optional<std::string> error;
  ThumbIdent ident;
  std::uint64_t used = 0;
  std::uint64_t bytes = 0;
  // The texture's name and pixel size in the toolkit's registry.
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Job {
  std::unique_ptr<ThumbPool> pool;
  ThumbKey key;
  ThumbIdent ident;
  std::uint64_t request = 0;
};

struct Open {
  std::unique_ptr<ThumbPool> pool;
  std::uint64_t data = 0;
  std::uint64_t auth = 0;
  double used = 0;
};

namespace look {
struct Ready {
  void* texture = nullptr;
};
struct Failed {
  std::string message;
};
struct Waiting {
  std::optional<void*> older;
};
}  // namespace look
using Look = std::variant<look::Ready, look::Failed, look::Waiting>;

namespace thumb_state {
struct None {
  friend bool operator==(const None&, const None&) = default;
};
struct Pending {
  friend bool operator==(const Pending&, const Pending&) = default;
};
struct Ready {
  std::uint64_t page = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Ready&, const Ready&) = default;
};
struct Failed {
  std::string message;
  friend bool operator==(const Failed&, const Failed&) = default;
};
}  // namespace thumb_state
using ThumbState =
    std::variant<thumb_state::None, thumb_state::Pending, thumb_state::Ready, thumb_state::Failed>;
// "None", "Pending", "Ready { page: 0, width: 144, height: 176 }", "Failed(\"x \\\"y\\\"\")".
std::string debug_text(const ThumbState& state);

// The pages the list shows, by source (sorted, no duplicates, with the first file's
// bytes and stamp), and what the preview wants.
struct ThumbNeeds {
  struct Source {
    std::vector<std::uint64_t> pages;
    std::uint64_t data = 0;
    std::uint64_t auth = 0;
  };
  std::map<std::uint64_t, Source> sources;
  // data, auth and page of the previewed page.
  std::optional<ThumbIdent> preview;
  bool needed(ThumbKey key, const ThumbIdent& ident) const;
};
// The first page of every file's range and the shown pages of its expanded files.
ThumbNeeds needs_of(std::vector<combine_ui::CombineFile>& files, combine_ui::CombineTab& tab);

// What one frame pass needs to know of the workspace.
struct ThumbsFrame {
  std::vector<combine_ui::CombineFile>* files = nullptr;
  combine_ui::CombineTab* tab = nullptr;
  // The workspace is in front (no document tab active, the tab open and showing).
  bool active = false;
  double now = 0;
  std::uint32_t max_texture_side = 8192;
};

class Thumbs {
 public:
  std::map<ThumbKey, Entry> entries;
  std::vector<Job> jobs;
  std::vector<Open> open;
  std::vector<folium_render::raster::Retiring> retiring;
  std::vector<Want> wants;
  std::uint64_t frame = 0;
  std::uint64_t next_request = 0;
  PoolMaker make_pool = real_pool;

  Look look(ThumbKey key, const ThumbIdent& ident);
  ThumbState state(ThumbKey key) const;
  // Asks this frame for `file`'s picture under `key` at `scale` (none for a scale that is
  // not a positive number).
  void want(const combine_ui::CombineFile& file, ThumbKey key, const ThumbIdent& ident,
            float scale, bool visible);
  // The frame pass: wanted pages, the preview, trims, results, new work, the texture
  // budget and the repaint.
  void pass(loom_ui::gui::Context& ctx, const ThumbsFrame& in);
  // New work from this frame's wants.
  void finish(const ThumbNeeds& needs, bool inline_polled);
  // Empties the cache and retires every pool (the combine tab closed).
  void close(loom_ui::gui::Context* ctx);
  // Render threads of the cache that have not ended.
  std::size_t render_threads();
  // Texture bytes held, the preview left out.
  std::uint64_t texture_bytes() const;

 private:
  void drop_entry(loom_ui::gui::Context* ctx, std::map<ThumbKey, Entry>::iterator it);
  void retire(std::unique_ptr<ThumbPool> pool);
  bool throttled_ = false;
};

}  // namespace folium_ui::combine_grid
