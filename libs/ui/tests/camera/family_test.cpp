// The camera family's requests over a real session with the job held by the test: the
// frames go on while it runs and a cancel changes nothing; a level change takes back the
// enhancement and its turns by their labels and leaves one enhancement and at most one
// turn of their sum; after another edit it changes nothing and the bar shows the applied
// level; a page shown turned is straightened from its corners as shown.

#include <gtest/gtest.h>

#include "../fake_services.hpp"
#include "../held_jobs.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/camera/capture.hpp"

namespace camera_family_tests {

using namespace folium_ui;
using folium_ui::fakes::FakeServices;

std::vector<std::string> labels(const FakeServices& fake) {
  std::vector<std::string> out;
  for (const auto& step : fake.session_.get(*fake.active_doc)->editor->undo) out.push_back(step.label.text());
  return out;
}

struct Family {
  FakeServices fake;
  services::Services services = fake.all();
  CameraCapture camera{services};
  folium_ui::testing::HeldJobs held{fake.jobs_};
  Family() {
    fake.on_session = true;
    EXPECT_TRUE(fake.open_shown(1, 0));
    camera.tab(fake.the_view.doc).corners = camera_ui::laid_out(0, {612, 792});
  }
  // The held job run and its result taken, as the next frame does.
  void finish() {
    held.run_all();
    camera.poll();
  }
  void enhance() {
    camera.enhance(fake.the_view);
    finish();
  }
};

TEST(CameraFamily, WhileTheJobRunsTheFramesGoOnAndACancelChangesNothing) {
  Family f;
  f.camera.enhance(f.fake.the_view);
  EXPECT_EQ(f.held.held(), 1u);
  for (int frame = 0; frame < 3; ++frame) f.camera.poll();
  EXPECT_TRUE(f.camera.running_on(*f.fake.active_doc));
  EXPECT_TRUE(labels(f.fake).empty());
  f.camera.cancel();
  f.finish();
  EXPECT_FALSE(f.camera.running_on(*f.fake.active_doc));
  EXPECT_TRUE(labels(f.fake).empty());
  EXPECT_FALSE(f.camera.tab(f.fake.the_view.doc).page);
  // Run to its end, the page is put in as one step and the bar's values recorded.
  f.enhance();
  EXPECT_EQ(labels(f.fake), std::vector<std::string>{"Enhance camera image"});
  ASSERT_TRUE(f.camera.tab(f.fake.the_view.doc).page);
  EXPECT_EQ(f.camera.tab(f.fake.the_view.doc).page->applied_level, 1);
  EXPECT_EQ(f.camera.tab(f.fake.the_view.doc).page->applied_strength, 50);
  EXPECT_EQ(f.camera.tab(f.fake.the_view.doc).page->steps, 1u);
  EXPECT_EQ(f.camera.tab(f.fake.the_view.doc).corners.state, camera_ui::CameraCorners::State::Unset);
}

TEST(CameraFamily, ALevelChangeLeavesOneEnhancementAndOneTurnOfTheirSum) {
  const struct {
    int turns;
    std::vector<std::string> left;
    std::uint16_t rotation;
  } cases[] = {
      {2, {"Enhance camera image", "Rotate page"}, 180},
      {4, {"Enhance camera image"}, 0},
      {0, {"Enhance camera image"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turns);
    Family f;
    f.enhance();
    for (int t = 0; t < c.turns; ++t) f.camera.rotate(f.fake.the_view, true);
    ASSERT_EQ(labels(f.fake).size(), 1u + c.turns);
    f.camera.tab(f.fake.the_view.doc).page->level = 2;
    f.camera.change_level(f.fake.the_view);
    f.finish();
    EXPECT_EQ(labels(f.fake), c.left);
    EXPECT_EQ(f.fake.session_.get(*f.fake.active_doc)->info.pages[0].rotation, c.rotation);
    EXPECT_EQ(f.camera.tab(f.fake.the_view.doc).page->applied_level, 2);
    EXPECT_EQ(f.camera.tab(f.fake.the_view.doc).page->steps, c.left.size());
  }
}

TEST(CameraFamily, AfterAnotherEditALevelChangeChangesNothing) {
  Family f;
  f.enhance();
  ASSERT_TRUE(f.fake.apply(folium_engine::Edit::SetInfo{"Title", "Scan"}, services::Documents::Refusal::Labelled));
  const auto before = labels(f.fake);
  f.camera.tab(f.fake.the_view.doc).page->level = 3;
  f.camera.change_level(f.fake.the_view);
  EXPECT_EQ(f.held.held(), 0u);
  EXPECT_EQ(labels(f.fake), before);
  EXPECT_EQ(f.camera.tab(f.fake.the_view.doc).page->level, 1);  // the bar shows the applied level again
}

TEST(CameraFamily, AFailedChangePutsTheEnhancementBack) {
  Family f;
  f.enhance();
  f.camera.rotate(f.fake.the_view, true);
  // Corners on a line: the new enhancement fails, and what was undone is made again.
  f.camera.tab(f.fake.the_view.doc).page->corners = {{{0, 0}, {100, 0}, {200, 0}, {50, 0}}};
  f.camera.tab(f.fake.the_view.doc).page->level = 2;
  f.camera.change_level(f.fake.the_view);
  f.finish();
  EXPECT_EQ(labels(f.fake), (std::vector<std::string>{"Enhance camera image", "Rotate page"}));
  EXPECT_EQ(f.camera.tab(f.fake.the_view.doc).page->level, 1);
  EXPECT_FALSE(f.fake.notices.empty());
}

TEST(CameraFamily, APageShownTurnedIsStraightenedFromItsCornersAsShown) {
  Family f;
  ASSERT_TRUE(f.fake.apply(folium_engine::Edit::RotatePages{{0}, 90}, services::Documents::Refusal::Labelled));
  const auto& info = f.fake.session_.get(*f.fake.active_doc)->info.pages[0];
  ASSERT_EQ(info.rotation, 90);
  // The corners marked on the page as shown (792 wide, 612 high): the left half of the screen.
  f.camera.tab(f.fake.the_view.doc).corners.corners = {canvas::Vec2{0, 0}, canvas::Vec2{396, 0}, canvas::Vec2{396, 612},
                                            canvas::Vec2{0, 612}};
  const auto user = camera_ui::to_user(info, f.camera.tab(f.fake.the_view.doc).corners.corners);
  // Turned a quarter clockwise, the left half as shown is the lower half of the page.
  for (const auto& p : user) EXPECT_LE(p.y, 396 + 1e-3);
  const auto back = camera_ui::from_user(info, user);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(back[i].x, f.camera.tab(f.fake.the_view.doc).corners.corners[i].x, 1e-3);
    EXPECT_NEAR(back[i].y, f.camera.tab(f.fake.the_view.doc).corners.corners[i].y, 1e-3);
  }
  f.enhance();
  const auto& after = f.fake.session_.get(*f.fake.active_doc)->info.pages[0];
  // The new page is the half that was marked, upright as it was seen: 396 × 612 points.
  EXPECT_NEAR(after.size[0], 396, 2);
  EXPECT_NEAR(after.size[1], 612, 2);
}

// The bar's requests wait in the tab's record for the family's step of the frame, which
// carries each out once: the enhancement, a turn, the end of the capture and the command
// a shortcut names after it.
TEST(CameraFamily, TheBarsRequestsRunOnceAtTheFamilysStep) {
  Family f;
  camera_ui::CameraTab& tab = f.camera.tab(f.fake.the_view.doc);
  using K = camera_ui::CameraRequest::Kind;
  tab.request = camera_ui::CameraRequest{K::Enhance};
  f.camera.poll();
  EXPECT_FALSE(tab.request);
  f.finish();
  EXPECT_EQ(labels(f.fake), std::vector<std::string>{"Enhance camera image"});
  tab.request = camera_ui::CameraRequest{K::Rotate, true};
  f.camera.poll();
  f.camera.poll();
  EXPECT_EQ(labels(f.fake), (std::vector<std::string>{"Enhance camera image", "Rotate page"}));
  ASSERT_TRUE(tab.page);
  EXPECT_EQ(tab.page->rotation, 90);
  tab.request = camera_ui::CameraRequest{K::Leave, false, "page.crop"};
  f.camera.poll();
  f.camera.poll();
  EXPECT_FALSE(tab.page);
  EXPECT_FALSE(tab.request);
  EXPECT_EQ(f.fake.commands, std::vector<std::string>{"page.crop"});
}

}  // namespace camera_family_tests
