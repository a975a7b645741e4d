// Link actions read into targets: GoToR and SetOCGState.

#include <gtest/gtest.h>

#include "folium/render/inspect/inspector.hpp"
#include "structure_fixtures.hpp"

namespace {

using namespace structure_fixtures;
namespace in = folium_render::inspect;
using namespace in;

// Writes an action into the catalog of a small PDF, opens it again and lets the Inspector turn the
// parsed dictionary into a LinkTarget, so each case goes through real parsing. The helper here
// serves the GoToR table and adds object 20 for the case whose file name is an indirect reference.
// SetOCGState actions are read by layer_state in the second test, which always yields a Layers
// value, even for a malformed state.
std::optional<LinkTarget> remote(const std::string& action) {
  auto s = lazy(with_pages({3}, "/Probe " + action).obj(20, "(via.pdf)").bytes());
  in::Inspector inspector(*s);
  return inspector.remote_go_to(*inspector.dict(*(*s->catalog())->get("Probe")));
}

TEST(InspectLinks, RemoteGoToReadsFileDestinationAndWindow) {
  using Remote = LinkTarget::Remote;
  // The page number is zero-based and taken as written in the destination array.
  auto page = [](std::size_t n, DestView v) {
    return RemoteDestination{RemoteDestination::Page{v, n}};
  };
  auto named = [](std::string s) { return RemoteDestination{RemoteDestination::Named{s}}; };
  const RemoteDestination none{RemoteDestination::Unspecified{}};
  // Too long to be accepted as a file name: as /UF it makes the reader fall back to /F, as /F it
  // leaves no target.
  const std::string long_name(5000, 'a');
  struct Case {
    std::string action;
    std::optional<Remote> out;
  };
  // An entry without a result means the action gives no target at all. A missing /D is accepted as
  // unspecified, but an empty or mistyped one rejects the action. /NewWindow counts only as a
  // boolean, so 1 reads as absent. An empty /UF rejects the action without trying /F, unlike one
  // that is too long.
  const Case cases[] = {
      {"<< /S /GoToR /F (report.pdf) /D [0 /Fit] >>",
       Remote{"report.pdf", page(0, {DestView::Fit{}}), std::nullopt}},
      {"<< /S /GoToR /F (report.pdf) /D [-1 /Fit] >>", std::nullopt},
      {"<< /S /GoToR /F (report.pdf) /D [] >>", std::nullopt},
      {"<< /S /GoToR /F (r.pdf) /D /Chapter2 /NewWindow true >>",
       Remote{"r.pdf", named("Chapter2"), true}},
      {"<< /S /GoToR /F (r.pdf) /D (Ch\\351) /NewWindow 1 >>",
       Remote{"r.pdf", named("Ch\xC3\xA9"), std::nullopt}},
      {"<< /S /GoToR /F (r.pdf) /D () >>", std::nullopt},
      {"<< /S /GoToR /F (r.pdf) /D 7 >>", std::nullopt},
      {"<< /S /GoToR /F (r.pdf) >>", Remote{"r.pdf", none, std::nullopt}},
      {"<< /S /GoToR /F 20 0 R >>", Remote{"via.pdf", none, std::nullopt}},
      {"<< /S /GoToR /F << /FS /URL /F (http://x) >> >>", std::nullopt},
      {"<< /S /GoToR /FS /URL /F (r.pdf) >>", std::nullopt},
      {"<< /S /GoToR /F << /UF (uni.pdf) /F (UNI.PDF) >> >>",
       Remote{"uni.pdf", none, std::nullopt}},
      {"<< /S /GoToR /F << /UF () /F (UNI.PDF) >> >>", std::nullopt},
      {"<< /S /GoToR /F << /UF (" + long_name + ") /F (short.pdf) >> >>",
       Remote{"short.pdf", none, std::nullopt}},
      {"<< /S /GoToR /F (" + long_name + ") >>", std::nullopt},
      {"<< /S /GoToR /F () >>", std::nullopt},
      {"<< /S /GoToR >>", std::nullopt},
      {"<< /S /GoToR /F (r.pdf) /D [2 /XYZ 1 2 3] >>",
       Remote{"r.pdf", page(2, {DestView::Xyz{1.0f, 2.0f, 3.0f}}), std::nullopt}},
  };
  for (const auto& c : cases) {
    auto got = remote(c.action);
    if (!c.out) {
      // Cut to 80 characters because some actions carry the 5000-character name.
      EXPECT_FALSE(got.has_value()) << c.action.substr(0, 80);
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.action.substr(0, 80);
    EXPECT_EQ(*got, LinkTarget{*c.out}) << c.action.substr(0, 80);
  }
}

TEST(InspectLinks, LayerStateListsSwitchesInOrder) {
  auto s = lazy(with_pages({3},
                           "/A << /S /SetOCGState /State [/OFF 10 0 R 11 0 R /Toggle 12 0 R "
                           "/Foo 13 0 R /ON] >> /B << /S /SetOCGState /State 5 "
                           "/PreserveRB false >>")
                    .bytes());
  in::Inspector inspector(*s);
  const st::Dict& cat = **s->catalog();
  auto a = inspector.layer_state(*inspector.dict(*cat.get("A")));
  using in::LayerChange;
  using in::LayerSwitch;
  // /OFF applies to both references after it. The unknown name /Foo drops object 13, the trailing
  // /ON has nothing to switch, and the absent /PreserveRB reads as true.
  EXPECT_EQ(a, (LinkTarget{LinkTarget::Layers{
                   {LayerChange{LayerSwitch::Off, {10, 0}}, LayerChange{LayerSwitch::Off, {11, 0}},
                    LayerChange{LayerSwitch::Toggle, {12, 0}}},
                   true}}));
  auto b = inspector.layer_state(*inspector.dict(*cat.get("B")));
  // A /State that is not an array gives no changes, yet /PreserveRB is still read.
  EXPECT_EQ(b, (LinkTarget{LinkTarget::Layers{{}, false}}));

  // Only the first 1024 elements are read.
  std::string state = "/ON";
  for (int i = 0; i < 1100; ++i) state += " " + std::to_string(10 + i) + " 0 R";
  auto big = lazy(with_pages({3}, "/A << /State [" + state + "] >>").bytes());
  in::Inspector big_inspector(*big);
  auto l = big_inspector.layer_state(*big_inspector.dict(*(*big->catalog())->get("A")));
  // The name /ON takes one of the 1024 elements, leaving 1023 references.
  EXPECT_EQ(std::get<LinkTarget::Layers>(l.value).changes.size(), 1023u);
}

}  // namespace
