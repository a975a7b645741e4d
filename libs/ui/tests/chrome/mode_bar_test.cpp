// The mode bar's search field in a language whose placeholder is too long for it: the
// field is named by the whole text, paints it cut within its edges and shows it whole on
// hover; a placeholder that fits has no hover text.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/icons.hpp"
#include "ui_harness.hpp"

namespace folium_ui::chrome {
namespace {

// Has to stay wider than the search field in a bar of 1280, or nothing would be cut and no hover
// text would appear.
constexpr std::string_view kLong =
    "Find every tool, command, setting and document action available in this window";

struct Field {
  bool named_whole = false;
  bool painted_inside = false;
  bool tooltip = false;
};

// Draws the bar in the given language, finds the field by its full placeholder, measures the
// painted text and then rests the pointer on the field to see whether a tooltip comes up.
Field hover_field(const i18n::Lang& lang, std::string_view placeholder) {
  Harness h{{1280, 200}};
  icons::install_decoder(h.ctx());
  auto app = FoliumApp::create();
  Field out;
  double now = 1;
  testing::Painted painted;
  const auto draw = [&] {
    i18n::set_current(lang);
    testing::frame(h, now += 0.05, [&](testing::Ui& root) {
      auto bar = root.child("bar", {0, 0, 1280, kModeBarHeight});
      painted = testing::painted_by(bar, [&] { mode_bar(bar, *app); });
    });
  };
  draw();
  draw();
  const auto field = h.ctx().registry().find(Role::Button, placeholder);
  out.named_whole = field.has_value();
  if (!field) return out;
  // The placeholder is picked out of everything the bar painted by its faint text colour.
  const auto faint = theme::Tokens::get(h.ctx()).text_faint;
  const auto text = painted.bounds_of(faint);
  out.painted_inside = text.x0 >= field->bounds.x0 && text.x1 <= field->bounds.x1;
  h.move({field->bounds.x0 + 60, (field->bounds.y0 + field->bounds.y1) / 2});
  // Twenty frames of 0.05 make one second of hovering, time for a delayed tooltip to show.
  for (int i = 0; i < 20; ++i) draw();
  // FindWindowByName looks in the current ImGui context, so the harness's own must be current
  // first.
  ImGui::SetCurrentContext(h.ctx().imgui());
  ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
  // ImGui keeps a window after it was last shown, so finding it is not enough; it must also have
  // been active.
  out.tooltip = tooltip != nullptr && tooltip->WasActive;
  i18n::set_current(i18n::Lang::english());
  return out;
}

TEST(ModeBarSearchField, ALongPlaceholderIsCutAndWholeOnHover) {
  // Static, like the info below, so that the text outlives any Lang built on it.
  static const std::string catalogue = "\tFind tools and commands\t" + std::string(kLong) + "\n";
  static const i18n::LangInfo info{"xx-long", "Test", catalogue, i18n::plural_one_other, false};
  const Field cut = hover_field(i18n::Lang(info), kLong);
  EXPECT_TRUE(cut.named_whole);
  EXPECT_TRUE(cut.painted_inside);
  EXPECT_TRUE(cut.tooltip);

  const Field fits = hover_field(i18n::Lang::english(), "Find tools and commands");
  EXPECT_TRUE(fits.named_whole);
  EXPECT_TRUE(fits.painted_inside);
  EXPECT_FALSE(fits.tooltip);
}

}  // namespace
}  // namespace folium_ui::chrome
