// Draws the dialog host's prompts and dialogs in a real OpenGL window (the save prompt,
// the link prompt, two stacked password prompts, Recovery, About, the shortcuts, Revert and
// Recognize Text with and without its models),
// writes a PNG of each next to the build and checks a few pixels. Run under a virtual
// display.
#include <functional>
#include <string>

#include "folium/ui/app/family_entries.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/passwords.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/look/modal.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/ocr/recognition.hpp"
#include "gl_rig.hpp"
#include "folium/ui/documents/family.hpp"

namespace {

using loom_ui::gui::Color;
using window_rig::check;
using window_rig::near;

constexpr int kWidth = 1000;
constexpr int kHeight = 700;

}  // namespace

// Exits with 2 when no window can be made, otherwise 0 or 1 from the tally. A failed check only
// counts, so the later pictures are still written.
int main(int argc, char** argv) {
  std::string out_dir = argc > 1 ? argv[1] : ".";
  window_rig::Window window(kWidth, kHeight, "dialogs screenshot");
  if (!window.ok()) return 2;
  // Declared outside the block because the context keeps a pointer to it: the context is destroyed
  // at the closing brace, before this backend and the window.
  window_rig::GlTextures textures;
  {
    loom_ui::gui::Context ctx(window.imgui());
    ctx.textures().set_backend(&textures);
    folium_ui::theme::apply(ctx, false);
    const auto tokens = folium_ui::theme::Tokens::get(ctx);
    auto app = folium_ui::FoliumApp::create();
    app->prefs.language = "en";
    (void)opener_of(*app).open_bytes_with_focus("Quarterly report.pdf", std::nullopt,
                                                folium_testing::blank_pdf_bytes(), true);
    // A fixed clock. The recovery entries below subtract from the same number, so their ages stay
    // 30 and 7300 whatever the real time is.
    app->dialog_host.now = [] { return std::int64_t{1'000'000}; };
    app->dialog_host.services.resolve_close = [](loom_ui::gui::Context&, folium_ui::SaveChoice) {};

    double now = 10;
    // Draws four frames and keeps the last, since fonts asked for in the first are only there in a
    // later one. The first call draws at 10.5, 11, 11.5 and 12 and leaves `now` at 12, so the next
    // starts at 12.5 and time never runs backwards between pictures.
    auto draw = [&](const std::string& name) {
      const window_rig::Pixels pixels = window_rig::picture(window, ctx, 4, now + 0.5, 0.5, [&] {
        auto root = ctx.root();
        root.painter().rect_filled(root.rect(), tokens.canvas);
        folium_ui::dialogs::show(*app, ctx);
      });
      now += 4 * 0.5;
      window_rig::write_png(out_dir + "/dialogs-" + name + ".png", pixels);
      return pixels;
    };
    // Looks up the frame by the layer's id, for example "modal:save_prompt", so call it after the
    // draw that showed that prompt.
    auto frame_of = [&](std::string_view id) {
      const std::string layer = "modal:" + std::string(id);
      return folium_ui::widgets::modal_frame_rect(ctx, loom_ui::gui::derive_id(0, layer.c_str()));
    };
    // The primary button's accent fill at the right end of the last row of a frame.
    auto accent_right = [&](const window_rig::Pixels& px, loom_ui::gui::Rect f) {
      // Scans 40 by 28 pixels, 1120 in all. Callers ask for more than 200 hits rather than all of
      // them, which leaves room for the label and the rounded ends. The colour is fixed, so it
      // goes with the light theme applied above.
      int hits = 0;
      for (int x = static_cast<int>(f.x1) - 60; x < static_cast<int>(f.x1) - 20; ++x)
        for (int y = static_cast<int>(f.y1) - 44; y < static_cast<int>(f.y1) - 16; ++y)
          hits += near(px.at(x, y), Color{0x1B, 0x63, 0xE0, 255}, 2) ? 1 : 0;
      return hits;
    };

    closing_of(*app).pending_close = folium_ui::CloseRequest::tab(app->tabs.at(0)->view.doc);
    auto save = draw("save-prompt");
    check(accent_right(save, frame_of("save_prompt")) > 200,
          "Save is the accent pill at the right");
    // Each prompt is cleared once checked; left set, it would still be up in the next picture.
    closing_of(*app).pending_close.reset();

    // The host's first letter is U+0430, a Cyrillic letter that looks like the Latin a, so the
    // address is not the one it seems to be.
    app->dialog_host.link_request = folium_ui::LinkRequest{
        "https://\u0430pple.com/login?next=%2Faccount", folium_ui::LinkSource::Link};
    auto link = draw("link-prompt");
    check(accent_right(link, frame_of("link_prompt")) > 200,
          "Cancel is the accent pill at the right");
    app->dialog_host.link_request.reset();

    // Both prompts are set before one draw, so that they stack.
    document_files_of(*app).passwords().password_prompt = folium_ui::PasswordPrompt{.name = "locked.pdf"};
    document_files_of(*app).passwords().unlock_prompt =
        folium_ui::UnlockPrompt{.name = "Quarterly report.pdf",
                                .error = "Incorrect password. Try again.",
                                .doc = app->tabs.at(0)->view.doc};
    auto both = draw("password-prompts");
    // Two backdrops: the canvas beside both dialogs keeps (155/255)² of itself.
    Color twice = folium_ui::theme::mix(tokens.canvas, {0, 0, 0, 255}, 100.0f / 255.0f);
    // A channel of 255 falls to 155 under one backdrop and to about 94 under two, far enough apart
    // for a tolerance of 3 to tell them.
    twice = folium_ui::theme::mix(twice, {0, 0, 0, 255}, 100.0f / 255.0f);
    check(near(both.at(5, 5), twice, 3), "two stacked prompts dim the window twice");
    document_files_of(*app).passwords().password_prompt.reset();
    document_files_of(*app).passwords().unlock_prompt.reset();

    document_files_of(*app).recovery().metas = {
        {.key = "a", .name = "Contract draft.pdf", .saved_at = 1'000'000 - 30},
        {.key = "b", .name = "Payroll 2026.pdf", .saved_at = 1'000'000 - 7300, .encrypted = true}};
    // `dialog` holds one value, so each assignment replaces the previous dialog and no reset is
    // needed in between.
    app->dialog = folium_ui::Dialog{folium_ui::DialogId{"Recovery"}};
    (void)draw("recovery");
    app->dialog = folium_ui::Dialog{folium_ui::DialogId{"About"}};
    (void)draw("about");
    app->dialog = folium_ui::Dialog{folium_ui::DialogId{"Shortcuts"}};
    (void)draw("shortcuts");
    app->dialog = folium_ui::Dialog{folium_ui::DialogId{"Revert"}};
    (void)draw("revert");
    // Recognize Text with its models, and without them: the line shows and the primary
    // button is no accent pill then.
    app->dialog = folium_ui::Dialog{folium_ui::DialogId{"RecognizeText"}};
    // Stands in for the real lookup, so the result does not depend on the models installed on the
    // machine.
    text_recognition_of(*app).available = [] { return true; };
    auto models = draw("recognize-text");
    check(accent_right(models, frame_of("dialog")) > 200,
          "Recognize text is the accent pill at the right");
    text_recognition_of(*app).available = [] { return false; };
    auto no_models = draw("recognize-text-no-models");
    // The frame is looked up again after this draw, as the added line can change its size.
    check(accent_right(no_models, frame_of("dialog")) == 0,
          "without models Recognize text is no accent pill");
    app->dialog.reset();
    // Textures are released while the context, its backend and the OpenGL window still exist.
    ctx.textures().clear();
  }
  return window_rig::exit_code();
}
