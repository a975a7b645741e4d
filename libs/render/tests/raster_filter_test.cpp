// The device in front of the draw device keeps an error of its target to the call that raised
// it: a failed paint is left out alone, a failed clip or group with all it holds, and the rest
// of the page still reaches the target.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mupdf/document.hpp"

namespace {

// A target that records the calls it is given and fails those it is told to.
struct Recorder {
  fz_device super;
  std::vector<std::string>* calls;
  std::vector<std::string>* fail;
};

void note(fz_context* ctx, fz_device* dev, const char* what) {
  auto* r = reinterpret_cast<Recorder*>(dev);
  for (const std::string& f : *r->fail) {
    if (f == what) fz_throw(ctx, FZ_ERROR_GENERIC, "refused %s", what);
  }
  r->calls->emplace_back(what);
}

fz_device* new_recorder(fz_context* ctx, std::vector<std::string>* calls,
                        std::vector<std::string>* fail) {
  auto* r =
      static_cast<Recorder*>(static_cast<void*>(fz_new_device_of_size(ctx, sizeof(Recorder))));
  r->calls = calls;
  r->fail = fail;
  r->super.fill_path = [](fz_context* c, fz_device* d, const fz_path*, int, fz_matrix,
                          fz_colorspace*, const float* color, float, fz_color_params) {
    note(c, d, color[0] > 0.5F ? "fill light" : "fill dark");
  };
  r->super.clip_path = [](fz_context* c, fz_device* d, const fz_path*, int, fz_matrix, fz_rect) {
    note(c, d, "clip");
  };
  r->super.pop_clip = [](fz_context* c, fz_device* d) { note(c, d, "pop"); };
  r->super.begin_group = [](fz_context* c, fz_device* d, fz_rect, fz_colorspace*, int, int, int,
                            float) { note(c, d, "group"); };
  r->super.end_group = [](fz_context* c, fz_device* d) { note(c, d, "end group"); };
  return &r->super;
}

// Plays a fixed sequence through the filter onto a recorder failing `fail`; the calls the
// recorder was given, and whether the filter reported a fault.
std::pair<std::vector<std::string>, bool> play(std::vector<std::string> fail) {
  std::vector<std::string> calls;
  bool faulted = false;
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  fz_set_error_callback(
      ctx, [](void*, const char*) {}, nullptr);
  fz_device* target = new_recorder(ctx, &calls, &fail);
  fz_device* filter = folium_render::mupdf::new_filter_device(ctx, target, std::nullopt, false,
                                                              nullptr, nullptr, nullptr, &faulted);
  fz_path* path = fz_new_path(ctx);
  fz_rectto(ctx, path, 0, 0, 10, 10);
  const float dark[3] = {0, 0, 0};
  const float light[3] = {1, 1, 1};
  fz_try(ctx) {
    fz_colorspace* rgb = fz_device_rgb(ctx);
    fz_fill_path(ctx, filter, path, 0, fz_identity, rgb, dark, 1, fz_default_color_params);
    fz_clip_path(ctx, filter, path, 0, fz_identity, fz_infinite_rect);
    fz_begin_group(ctx, filter, fz_unit_rect, nullptr, 0, 0, 0, 1);
    fz_fill_path(ctx, filter, path, 0, fz_identity, rgb, light, 1, fz_default_color_params);
    fz_end_group(ctx, filter);
    fz_pop_clip(ctx, filter);
    fz_fill_path(ctx, filter, path, 0, fz_identity, rgb, light, 1, fz_default_color_params);
    fz_close_device(ctx, filter);
  }
  fz_always(ctx) {
    fz_drop_path(ctx, path);
    fz_drop_device(ctx, filter);
    fz_drop_device(ctx, target);
  }
  fz_catch(ctx) calls.emplace_back("escaped");
  fz_drop_context(ctx);
  return {calls, faulted};
}

TEST(RasterFilter, AnErrorOfTheTargetEndsOnlyWhatRaisedIt) {
  struct Case {
    std::vector<std::string> fail;
    std::vector<std::string> reached;
    bool faulted;
  };
  const std::vector<Case> cases = {
      {{}, {"fill dark", "clip", "group", "fill light", "end group", "pop", "fill light"}, false},
      // A failed paint: the paints after it still arrive, inside and outside the clip.
      {{"fill dark"}, {"clip", "group", "fill light", "end group", "pop", "fill light"}, true},
      // A failed clip: what it holds is left out with it, and so is its pop.
      {{"clip"}, {"fill dark", "fill light"}, true},
      // A failed group inside a clip: the clip is still given back.
      {{"group"}, {"fill dark", "clip", "pop", "fill light"}, true},
      // A failed end of a group counts as ended; the rest is drawn.
      {{"end group"}, {"fill dark", "clip", "group", "fill light", "pop", "fill light"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail.empty() ? "nothing fails" : c.fail.front());
    const auto [calls, faulted] = play(c.fail);
    EXPECT_EQ(calls, c.reached);
    EXPECT_EQ(faulted, c.faulted);
  }
}

}  // namespace
