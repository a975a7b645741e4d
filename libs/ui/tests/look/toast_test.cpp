/*
 * Checks how the toast, the progress notice and a modal dialog look, time out and stack by drawing
 * them into a test harness at chosen times. Most tests go through a rig that draws the progress
 * notice and then the toast, and copies the vertices of their layers. Colours and sizes are read
 * from those vertices; roles, values and clicks go through the widget registry. The repaint
 * deadline, layer order and style are read from the harness context, which keeps its state between
 * the frames of one test.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include "folium/ui/look/modal.hpp"
#include "folium/ui/look/toast.hpp"
#include "folium/ui/look/widgets.hpp"
#include "ui_harness.hpp"

namespace folium_ui::widgets {
namespace {

using theme::rgb;

// What the named top layer holds after `draw` (the harness window is 800 × 600).
testing::Painted on_layer(loom_ui::gui::Context& ctx, const char* layer, int before) {
  ImDrawList* list = ctx.layer_ui(layer, ctx.content_rect()).painter().draw_list();
  testing::Painted p;
  for (int i = before; i < list->VtxBuffer.Size; ++i) p.vertices.push_back(list->VtxBuffer[i]);
  return p;
}

// The harness, the notices' state and what the last draw left behind. With no progress set,
// `progress_paint` and `cancelled` keep their earlier values.
struct Rig {
  Harness h;
  NoticeFields app;
  testing::Painted toast_paint, progress_paint;
  bool cancelled = false;
  void draw(double now) {
    testing::settle(h, now, [&](loom_ui::gui::Ui& ui) {
      auto& ctx = ui.ctx();
      const theme::Tokens tokens = theme::Tokens::get(ctx);
      if (app.progress) {
        progress_paint = {};
        cancelled = progress_notice(ctx, *app.progress, tokens);
        progress_paint = on_layer(ctx, "progress-notice", 0);
      }
      toast(app, ctx);
      // toast() clears an expired notification, so this test has to follow the call: a toast that
      // has just run out yields an empty paint.
      toast_paint = app.notification ? on_layer(ctx, "toast", 0) : testing::Painted{};
    });
  }
};

TEST(Toast, ShownFor3Point5SecondsFromItsFirstDrawnFrame) {
  Rig rig;
  rig.app.notification = "Saved";
  rig.draw(100);
  EXPECT_DOUBLE_EQ(rig.app.notification_shown_at, 100);
  // A shown toast asks for another frame within about 0.1 s, so it can run out with no input
  // arriving. It is still there after 3.4 s and gone after 3.6 s.
  EXPECT_LE(rig.h.ctx().repaint_deadline(), 100.001 + 0.1 + 1e-9);
  rig.draw(103.4);
  EXPECT_TRUE(rig.app.notification.has_value());
  rig.draw(103.6);
  EXPECT_FALSE(rig.app.notification.has_value());
}

TEST(Toast, InvertedColoursAndPlacement) {
  for (bool dark : {false, true}) {
    Rig rig;
    theme::apply(rig.h.ctx(), dark);
    rig.app.notification = "Saved";
    rig.draw(1);
    // The toast inverts the theme: a light box with dark text on dark, a dark box with white text
    // on light.
    theme::Color fill = dark ? rgb(0xECECEF) : rgb(0x2A2A2F);
    theme::Color ink = dark ? rgb(0x222226) : rgb(0xFFFFFF);
    EXPECT_TRUE(rig.toast_paint.has(fill)) << dark;
    EXPECT_TRUE(rig.toast_paint.has(ink)) << dark;
    auto box = rig.toast_paint.bounds_of(fill);
    // The box ends 28 points above the bottom of the 600-point window, at 572; its solid vertices
    // stop at 571.5.
    EXPECT_NEAR(box.y1 + 0.5, 600 - 28, 0.01);
    EXPECT_NEAR((box.x0 + box.x1) / 2, 400, 0.5);
  }
}

TEST(Toast, LongMessageWrapsWithin560AndStandsAboveTheProgressNotice) {
  Rig rig;
  // 128 characters with only three spaces to break at, so the text has to wrap.
  rig.app.notification =
      std::string(40, 'x') + " " + std::string(40, 'y') + " " + std::string(40, 'z') + " words";
  rig.app.progress = Progress{"Optimising", 0.5f, true};
  rig.draw(1);
  auto box = rig.toast_paint.bounds_of(rgb(0x2A2A2F));
  EXPECT_LE(box.width(), 560 + 32 + 0.5);
  EXPECT_GT(box.height(), 2 * 13);
  auto notice = rig.progress_paint.bounds_of(rgb(0x2A2A2F));
  EXPECT_NEAR(notice.y1 + 0.5, 600 - 28, 0.01);
  // Solid vertices sit half a point inside each shape's edge (the fringe is transparent).
  EXPECT_NEAR(box.y1 + 0.5, notice.y0 - 0.5 - 10, 0.01);
  // The reported height covers the whole shape, while the solid vertices lose half a point at the
  // top and at the bottom.
  EXPECT_NEAR(progress_notice_height(rig.h.ctx()), notice.height() + 1, 0.01);
}

TEST(Progress, PercentRoundsHalvesToEven) {
  // These fractions are exact in binary, so the ties are real: 12.5 goes down to 12, 37.5 up to 38
  // and 62.5 down to 62.
  EXPECT_EQ(percent_of(0.125f), 12);
  EXPECT_EQ(percent_of(0.375f), 38);
  EXPECT_EQ(percent_of(0.625f), 62);
  EXPECT_EQ(percent_of(0), 0);
  EXPECT_EQ(percent_of(1), 100);
}

TEST(Progress, OutOfRangeFractionsAndTheThinFill) {
  const theme::Color accent = theme::Tokens::light_set().accent;
  struct Row {
    float fraction;
    const char* value;
    bool filled;
  };
  // NaN and infinity count as no progress, while a finite value above 1 is clamped to 100. The
  // value text keeps a decimal for small shares: 0.001 reads "0.1".
  const Row rows[] = {{std::numeric_limits<float>::quiet_NaN(), "0", false},
                      {std::numeric_limits<float>::infinity(), "0", false},
                      {1.7f, "100", true},
                      {0.001f, "0.1", false}};  // 0.34 points of fill: not painted
  for (const Row& r : rows) {
    Rig rig;
    rig.app.progress = Progress{"Working", r.fraction, false};
    rig.draw(1);
    auto bar = rig.h.ctx().registry().find(Role::Slider, "Working");
    ASSERT_TRUE(bar.has_value());
    EXPECT_EQ(bar->value, r.value);
    EXPECT_EQ(rig.progress_paint.has(accent), r.filled) << r.fraction;
    if (r.filled) {
      EXPECT_NEAR(rig.progress_paint.bounds_of(accent).width() + 1, bar->bounds.width(), 0.01);
    }
    EXPECT_FALSE(rig.h.ctx().registry().find(Role::Button, "Cancel").has_value());
    // A notice on show asks for its next frame within about 0.033 s, even when its fraction is not
    // a number.
    EXPECT_LE(rig.h.ctx().repaint_deadline(), 1.001 + 0.033 + 1e-9);
  }
}

TEST(Progress, AnimatesAndShimmersOnlyWithMotion) {
  const theme::Color white26{26, 26, 26, 26};
  for (bool motion : {true, false}) {
    Rig rig;
    if (!motion) {
      // An animation time of zero turns motion off; the bar then jumps to its new share and has no
      // shimmer.
      auto s = rig.h.ctx().current_style();
      s.animation_time = 0;
      rig.h.ctx().set_style(rig.h.ctx().theme(), s);
    }
    rig.app.progress = Progress{"Working", 0.0f, true};
    // The bar needs a frame at 0 to start from. The target moves to 1 at time 2, so at 2.15 the
    // fill has run 0.15 of 0.3 s, about half the width.
    rig.draw(1);
    rig.app.progress->fraction = 1.0f;
    rig.draw(2);     // the target changes here
    rig.draw(2.15);  // halfway through 0.3 s when animated
    auto bar = rig.h.ctx().registry().find(Role::Slider, "Working");
    auto fill = rig.progress_paint.bounds_of(theme::Tokens::light_set().accent);
    float share = fill.width() / bar->bounds.width();
    if (motion) {
      EXPECT_NEAR(share, 0.5, 0.1);
      EXPECT_TRUE(rig.progress_paint.has(white26));
    } else {
      EXPECT_NEAR(share, 1, 0.01);
      EXPECT_FALSE(rig.progress_paint.has(white26));
    }
  }
}

TEST(Progress, CancelRowOnlyWhenOfferedAndItsClickIsReported) {
  Rig rig;
  rig.app.progress = Progress{"Working", 0.5f, false};
  rig.draw(1);
  float without = progress_notice_height(rig.h.ctx());
  rig.app.progress->cancellable = true;
  rig.draw(2);
  EXPECT_GT(progress_notice_height(rig.h.ctx()), without + 4);
  auto cancel = rig.h.ctx().registry().find(Role::Button, "Cancel");
  ASSERT_TRUE(cancel.has_value());
  EXPECT_FALSE(rig.cancelled);
  // The click needs the id of a button already drawn, and the next progress_notice call reports
  // it. A single frame follows, as a later call would overwrite the result.
  rig.h.ctx().registry().queue({cancel->id, loom_ui::gui::ActionKind::Click, {}});
  testing::frame(rig.h, 3, [&](loom_ui::gui::Ui& ui) {
    rig.cancelled = progress_notice(ui.ctx(), *rig.app.progress, theme::Tokens::get(ui.ctx()));
  });
  EXPECT_TRUE(rig.cancelled);
}

TEST(Toast, StaysAboveAModalDialog) {
  Harness h;
  NoticeFields app;
  app.notification = "Saved";
  app.progress = Progress{"Working", 0.5f, false};
  // The frames run from 1 to 1.3 s, well inside the toast's 3.5 s, so its layer is still in use at
  // the end.
  for (int i = 0; i < 4; ++i) {
    testing::frame(h, 1 + i * 0.1, [&](loom_ui::gui::Ui& ui) {
      auto& ctx = ui.ctx();
      if (i > 0) {  // the dialog opens after the notices exist
        Modal m = modal(ctx, "test");
        show_modal(m, 200, [](loom_ui::gui::Ui&) { return 40.0f; });
      }
      progress_notice(ctx, *app.progress, theme::Tokens::get(ctx));
      toast(app, ctx);
    });
  }
  const auto& order = h.ctx().layer_order();
  // A later place in the layer order means nearer the top.
  auto at = [&](const char* name) {
    return std::find(order.begin(), order.end(), loom_ui::gui::derive_id(0, name)) - order.begin();
  };
  EXPECT_GT(at("toast"), at("modal:test"));
  EXPECT_GT(at("progress-notice"), at("modal:test"));
}

TEST(Modal, RestylesOnlyTheWidgetsInsideTheDialog) {
  Harness h;
  theme::apply(h.ctx(), false);
  const theme::Tokens t = theme::Tokens::get(h.ctx());
  const theme::Visuals outside = theme::style(h.ctx()).visuals;
  theme::Visuals inside, after;
  float min_height = 0, check_height = 0, imgui_inside = 0, imgui_after = 0;
  bool on = false;
  testing::frame(h, 1, [&](loom_ui::gui::Ui& ui) {
    auto& ctx = ui.ctx();
    Modal m = modal(ctx, "restyle");
    // The dialog's looks hold only while its body runs, so they are copied here and compared after
    // the frame. The toggle shows that the minimum height reaches a real widget.
    show_modal(m, 300, [&](loom_ui::gui::Ui& c) {
      inside = theme::style(ctx).visuals;
      min_height = theme::style(ctx).interact_min_height;
      imgui_inside = ImGui::GetStyle().FrameRounding;
      check_height =
          toggle(c, {c.rect().x0, c.rect().y0}, true, CheckBox{&on, "Wrap"}).rect.height();
      return 40.0f;
    });
    after = theme::style(ctx).visuals;
    imgui_after = ImGui::GetStyle().FrameRounding;
  });
  EXPECT_EQ(inside.inactive.bg_stroke, (theme::Stroke{1, t.border_strong}));
  EXPECT_EQ(inside.inactive.bg_fill, t.hover);
  EXPECT_EQ(inside.inactive.weak_bg_fill, t.field);
  EXPECT_EQ(inside.hovered.bg_stroke, (theme::Stroke{1, t.text_muted}));
  for (const theme::WidgetVisuals* w :
       {&inside.inactive, &inside.hovered, &inside.active, &inside.open}) {
    EXPECT_EQ(w->rounding, 4);
  }
  EXPECT_EQ(inside.selection_stroke, (theme::Stroke{1.5f, t.accent}));
  EXPECT_EQ(min_height, 30);
  EXPECT_EQ(check_height, 30);
  EXPECT_EQ(imgui_inside, 4);
  // Everything outside the dialog keeps the installed looks.
  EXPECT_EQ(after, outside);
  // ImGui's own style is switched and restored too: rounding 4 inside and 6 after, as the minimum
  // height goes from 30 back to 18.
  EXPECT_EQ(imgui_after, 6);
  EXPECT_EQ(theme::style(h.ctx()).interact_min_height, 18);
}

}  // namespace
}  // namespace folium_ui::widgets
