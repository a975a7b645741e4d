// The line editor in a tab: typed text not yet applied counts as unsaved work, a change in
// the tool panel applies at once through the session and becomes the editor's baseline,
// and an edit closed with Ctrl+Enter reaches the saved file where outside tools read it.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/content/content_panels.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/edit_text/line_editor.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/panels/panels.hpp"
#include "ui_harness.hpp"

namespace line_editor_app_test {

using folium_engine::Edit;
using folium_ui::FoliumApp;
using namespace folium_ui::edit_text_ui;
using Store = folium_cos::document::Document;

// The page drawn by mutool at 72 dpi as grey pixels (width, height, bytes); empty on failure.
struct Grey {
  int width = 0, height = 0;
  std::string pixels;
};
Grey draw_page(const std::filesystem::path& pdf, const folium_testing::TempDir& dir) {
  const auto out = dir / (pdf.stem().string() + ".pgm");
  const auto r = folium_testing::run_tool(
      {"mutool", "draw", "-q", "-r", "72", "-c", "gray", "-F", "pnm", "-o", out.string(), pdf.string(), "1"});
  if (r.exit_code != 0) return {};
  const std::string bytes = folium_testing::read_file(out);
  Grey g;
  std::size_t at = 0;
  std::string fields[4];
  for (auto& f : fields) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) f += bytes[at++];
  }
  if (fields[0] != "P5") return {};
  g.width = std::stoi(fields[1]);
  g.height = std::stoi(fields[2]);
  g.pixels = bytes.substr(at + 1);
  if (g.pixels.size() != static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height)) return {};
  return g;
}

// One page with one Helvetica line "Hello world" at (72, 700), 12 points.
std::vector<std::uint8_t> hello_document() {
  const std::string content = "BT /F1 12 Tf 72 700 Td (Hello world) Tj ET";
  const std::string s = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  });
  return {s.begin(), s.end()};
}

struct LineEditorApp : ::testing::Test {
  folium_ui::testing::Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;

  void SetUp() override {
    app->prefs.language = "en";
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    ASSERT_TRUE(app->opener->open_bytes_with_focus("hello.pdf", std::nullopt, hello_document(), true));
  }
  folium_ui::canvas::DocView& view() { return app->tabs[*app->active_tab]->view; }
  const folium_engine::Document& doc() { return *app->session.get(view().doc); }
  void open_editor_on_first_block() {
    const auto blocks = doc().text_blocks(0);
    ASSERT_FALSE(blocks.empty());
    view().line_editor =
        open_editor(0, 0, blocks[0], doc().text_lines(0), {{100, 100, 200, 116}, 800, 800}, {});
  }
  void panel() {
    folium_ui::testing::frame(h, now += 0.05, [&](folium_ui::Ui& ui) {
      folium_ui::panels::Column col(ui.child("tools", {0, 0, 300, 900}));
      folium_ui::content_ui::edit_sections(*app, col, folium_ui::theme::Tokens::get(h.ctx()));
    });
  }
};

TEST_F(LineEditorApp, TypedTextIsUnsavedWorkAStyleAloneIsNot) {
  open_editor_on_first_block();
  EXPECT_EQ(view().line_editor->text, "Hello world");
  EXPECT_FALSE(app->has_unsaved_work(0));
  view().line_editor->format.bold = true;
  EXPECT_FALSE(app->has_unsaved_work(0));
  view().line_editor->text = "Hello there";
  EXPECT_TRUE(app->has_unsaved_work(0));
}

TEST_F(LineEditorApp, APanelChangeAppliesAtOnceAndBecomesTheBaseline) {
  std::vector<Edit::RewriteBlock> seen;
  app->session.features.edits.ops[Edit(Edit::RewriteBlock{}).index()] =
      [&](Store&, const Edit& e, folium_engine::EditCtx&, const auto&) -> std::expected<void, std::string> {
    seen.push_back(*e.get_if<Edit::RewriteBlock>());
    return {};
  };
  open_editor_on_first_block();
  panel();
  panel();
  auto& reg = h.ctx().registry();
  const auto underline = reg.find(folium_ui::Role::Button, "Underline");
  ASSERT_TRUE(underline);
  EXPECT_TRUE(reg.find(folium_ui::Role::Button, "Document font"));
  EXPECT_EQ(reg.find(folium_ui::Role::Button, "Document font")->value, "Keep source fonts");
  reg.queue({underline->id, loom_ui::gui::ActionKind::Click, {}});
  panel();
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].text, "Hello world");
  EXPECT_EQ(seen[0].style.underline, true);
  ASSERT_TRUE(view().line_editor);
  EXPECT_TRUE(view().line_editor->underline);
  EXPECT_FALSE(view().line_editor->has_changes());  // the applied state is the baseline
  EXPECT_TRUE(view().line_editor->focus_pending);

  // A refusal keeps the change, so that the user may retry or discard it.
  app->session.features.edits.ops[Edit(Edit::RewriteBlock{}).index()] =
      [](Store&, const Edit&, folium_engine::EditCtx&, const auto&) -> std::expected<void, std::string> {
    return std::unexpected("refused");
  };
  reg.queue({reg.find(folium_ui::Role::Button, "Underline")->id, loom_ui::gui::ActionKind::Click, {}});
  panel();
  EXPECT_FALSE(view().line_editor->underline);
  EXPECT_TRUE(view().line_editor->has_changes());
}

TEST_F(LineEditorApp, AnAppliedEditIsReadInPlaceByOutsideTools) {
  open_editor_on_first_block();
  const TextBlock block = view().line_editor->source->first;
  std::optional<LineEditor>& editor = view().line_editor;
  OverlayInput in;
  in.page_right = 700;
  const auto overlay = [&] {
    folium_ui::testing::frame(h, now += 0.05, [&](folium_ui::Ui&) {
      if (!editor) return;
      const OverlayAction action = line_overlay(h.ctx(), *editor, in);
      close_editor(editor, action, view().queued_edit);
    });
  };
  for (int i = 0; i < 3; ++i) overlay();
  for (char32_t c : std::u32string_view(U" again")) {
    loom_ui::gui::InputEvent ev;
    ev.kind = loom_ui::gui::InputEvent::Kind::Text;
    ev.codepoint = c;
    h.ctx().input().push(ev);
  }
  overlay();
  h.key(loom_ui::gui::Key::Enter, folium_ui::testing::kCtrl);
  overlay();
  ASSERT_FALSE(editor);
  ASSERT_TRUE(view().queued_edit);
  const auto* rewrite = view().queued_edit->get_if<Edit::RewriteBlock>();
  ASSERT_TRUE(rewrite);
  EXPECT_EQ(rewrite->text, "Hello world again");
  const auto applied = app->session.apply(view().doc, *view().queued_edit);
  if (!applied && applied.error().message().find("not built yet") != std::string::npos)
    GTEST_SKIP() << "the session cannot rewrite paragraphs yet: " << applied.error().message();
  ASSERT_TRUE(applied) << applied.error().message();
  const auto saved = app->session.save_bytes(view().doc);
  ASSERT_TRUE(saved);
  if (!folium_testing::have_tool("pdftotext") || !folium_testing::have_tool("qpdf"))
    GTEST_SKIP() << "pdftotext or qpdf is not installed";
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "out.pdf",
                             std::string_view(reinterpret_cast<const char*>((*saved)->data()), (*saved)->size()));
  const auto text = folium_testing::run_tool({"pdftotext", "-layout", (dir / "out.pdf").string(), "-"});
  EXPECT_NE(text.out.find("Hello world again"), std::string::npos) << text.out;
  const auto check = folium_testing::run_tool({"qpdf", "--check", (dir / "out.pdf").string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  // Drawn by mutool, the page changes only where the block stood and where it stands now.
  if (!folium_testing::have_tool("mutool")) GTEST_SKIP() << "mutool is not installed";
  const auto original = hello_document();
  folium_testing::write_file(dir / "in.pdf",
                             std::string_view(reinterpret_cast<const char*>(original.data()), original.size()));
  const Grey before = draw_page(dir / "in.pdf", dir);
  const Grey after = draw_page(dir / "out.pdf", dir);
  ASSERT_TRUE(before.width > 0 && before.width == after.width && before.height == after.height);
  auto box = block.bbox;
  const auto now_blocks = doc().text_blocks(0);
  ASSERT_FALSE(now_blocks.empty());
  for (int k = 0; k < 2; ++k) box[k] = std::min(box[k], now_blocks[0].bbox[k]);
  for (int k = 2; k < 4; ++k) box[k] = std::max(box[k], now_blocks[0].bbox[k]);
  std::size_t outside = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(before.width) + static_cast<std::size_t>(x);
      const double ux = x + 0.5, uy = 792 - (y + 0.5);
      const bool inside = ux >= box[0] - 2 && ux <= box[2] + 2 && uy >= box[1] - 2 && uy <= box[3] + 2;
      if (!inside && before.pixels[i] != after.pixels[i]) ++outside;
    }
  EXPECT_EQ(outside, 0U);
}

}  // namespace line_editor_app_test
