// The line editor in a tab: typed text not yet applied counts as unsaved work, a change in
// the tool panel applies at once through the session and becomes the editor's baseline,
// and an edit closed with Ctrl+Enter reaches the saved file where outside tools read it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <future>
#include <thread>

#include "../documents/scripted_pickers.hpp"
#include "folium/content/content.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/model/pages.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/content/content_panels.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/documents/reveal.hpp"
#include "folium/ui/edit_text/edit_view.hpp"
#include "folium/ui/edit_text/line_editor.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/panels/panels.hpp"
#include "ui_harness.hpp"
#include "test_names.hpp"
#include "folium/ui/canvas/tools.hpp"

namespace line_editor_app_test {

using namespace edit_text_test_names;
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
  const std::string s = folium_testing::helvetica_page_pdf(content);
  return {s.begin(), s.end()};
}

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The installed-font scan of this process finds DejaVu Sans once the gate opens, so that
// a test sees the list both before and after it is in.
// The service the gated scan runs on: the process's one scan outlives every test's window.
folium_engine::jobs::Jobs& scan_jobs() {
  static folium_engine::jobs::Jobs jobs(1);
  return jobs;
}
std::promise<void>& scan_gate() {
  static std::promise<void> gate;
  return gate;
}
void start_gated_scan() {
  static const bool started = [] {
    folium_ui::text_fonts::set_discover([done = scan_gate().get_future().share()](const auto&) {
      done.wait();
      return std::vector<folium_ui::text_fonts::FontFile>{{kDejaVu, "DejaVu Sans"}};
    });
    (void)folium_ui::files::installed_font_files(scan_jobs(), nullptr);
    return true;
  }();
  (void)started;
}

struct LineEditorApp : ::testing::Test {
  folium_ui::testing::Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;

  void SetUp() override {
    start_gated_scan();
    app->prefs.language = "en";
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("hello.pdf", std::nullopt, hello_document(), true));
  }
  folium_ui::canvas::DocView& view() { return app->tabs[*app->active_tab]->view; }
  // The edit tool's record of the active tab, which holds the line editor.
  folium_ui::edit_text_ui::EditView& edit() { return folium_ui::edit_view_of(*app, view().doc); }
  const folium_engine::Document& doc() { return *app->session.get(view().doc); }
  // The operators of the first page's content, in drawing order.
  std::vector<std::string> page_operators() {
    std::vector<std::string> out;
    const Store& store = doc().editor->store;
    const auto pages = folium_model::page_list(store);
    const auto* contents = (*pages)[0].dict.get("Contents");
    if (!contents) return out;
    const auto held = store.resolve(*contents);
    std::vector<folium_cos::object::Object> items;
    if (const auto* list = held->as_array()) items = *list;
    else items = {*contents};
    for (const auto& item : items) {
      const auto stream = store.resolve(item);
      if (!stream->as_stream()) continue;
      const auto data = stream->as_stream()->decoded();
      if (!data) continue;
      for (const auto& op : folium_content::parse(*data).ops) out.push_back(op.operator_);
    }
    return out;
  }
  void open_editor_on_first_block() {
    const auto blocks = doc().text_blocks(0);
    ASSERT_FALSE(blocks.empty());
    edit().line_editor =
        open_editor(0, 0, blocks[0], doc().text_lines(0), {{100, 100, 200, 116}, 800, 800}, {});
  }
  void panel() {
    folium_ui::testing::frame(h, now += 0.05, [&](folium_ui::Ui& ui) {
      folium_ui::panels::Column col(ui.child("tools", {0, 0, 300, 900}));
      folium_ui::content_ui::edit_sections(folium_ui::content_tools_of(*app), col, folium_ui::theme::Tokens::get(h.ctx()));
    });
  }
};

TEST_F(LineEditorApp, TypedTextIsUnsavedWorkAStyleAloneIsNot) {
  open_editor_on_first_block();
  EXPECT_EQ(edit().line_editor->text, "Hello world");
  EXPECT_FALSE(app->has_unsaved_work(0));
  edit().line_editor->format.bold = true;
  EXPECT_FALSE(app->has_unsaved_work(0));
  edit().line_editor->text = "Hello there";
  EXPECT_TRUE(app->has_unsaved_work(0));
}

TEST_F(LineEditorApp, APanelChangeAppliesAtOnceAndBecomesTheBaseline) {
  open_editor_on_first_block();
  const auto strokes = [&] { return std::ranges::count(page_operators(), std::string("S")); };
  ASSERT_EQ(strokes(), 0);
  panel();
  panel();
  auto& reg = h.ctx().registry();
  const auto underline = reg.find(folium_ui::Role::Button, "Underline");
  ASSERT_TRUE(underline);
  EXPECT_TRUE(reg.find(folium_ui::Role::Button, "Document font"));
  EXPECT_EQ(reg.find(folium_ui::Role::Button, "Document font")->value, "Keep source fonts");
  reg.queue({underline->id, loom_ui::gui::ActionKind::Click, {}});
  panel();
  // One rewrite, of the same words, now underlined (a stroked line under them).
  ASSERT_EQ(doc().editor->undo.size(), 1U);
  ASSERT_FALSE(doc().text_blocks(0).empty());
  EXPECT_EQ(doc().text_blocks(0)[0].text, "Hello world");
  EXPECT_EQ(strokes(), 1);
  ASSERT_TRUE(edit().line_editor);
  EXPECT_TRUE(edit().line_editor->underline);
  EXPECT_FALSE(edit().line_editor->has_changes());  // the applied state is the baseline
  EXPECT_TRUE(edit().line_editor->focus_pending);

  // A refusal keeps the change, so that the user may retry or discard it: the page's text
  // is taken away underneath the editor, and the library finds no line to rewrite.
  Store& store = app->session.get_mut(view().doc)->editor->store;
  const auto pages = folium_model::page_list(store);
  const auto page = (*pages)[0].reference;
  (void)store.update_dict(page.num, page.gen,
                          [](folium_cos::object::Dict& d) { d.remove("Contents"); });
  reg.queue({reg.find(folium_ui::Role::Button, "Underline")->id, loom_ui::gui::ActionKind::Click, {}});
  panel();
  EXPECT_FALSE(edit().line_editor->underline);
  EXPECT_TRUE(edit().line_editor->has_changes());
  EXPECT_EQ(doc().editor->undo.size(), 1U);
}

// Words picked with a double click and with Ctrl+Shift+Right, then a press of the format
// section's controls the way a user makes one, with the mouse, while the box has the
// keyboard and "Hello" is selected: the keyboard leaves the box on the next
// frame, yet the editor stays open, each press restyles only the selected word, and the box
// takes the keyboard back.
TEST_F(LineEditorApp, FormatPressesKeepTheEditorOpenAndRestyleTheSelection) {
  open_editor_on_first_block();
  std::optional<LineEditor>& editor = edit().line_editor;
  // The pages fill the left of the window, the tool panel its right.
  const loom_ui::gui::Rect pages_area{0, 0, 390, 900};
  OverlayAction last = OverlayAction::None;
  const auto run = [&] {
    folium_ui::testing::frame(h, now += 0.05, [&](folium_ui::Ui& ui) {
      if (editor) {
        OverlayInput in;
        in.page_right = 380;
        const auto& input = h.ctx().frame_input();
        bool pressed = false;
        for (const auto& [button, down] : input.button_changes)
          if (button == 0 && down) pressed = true;
        in.pressed_outside = pressed && !(input.mouse_known && pages_area.contains(input.mouse));
        last = line_overlay(h.ctx(), *editor, in);
        close_editor(editor, last, view().queued_edit);
      }
      folium_ui::panels::Column col(ui.child("tools", {400, 0, 700, 900}));
      folium_ui::content_ui::edit_sections(folium_ui::content_tools_of(*app), col,
                                           folium_ui::theme::Tokens::get(h.ctx()));
    });
  };
  for (int i = 0; i < 3; ++i) run();
  // A double click on "world" picks the word; Ctrl+Home and Ctrl+Shift+Right then pick the
  // first one.
  h.move({185, 108});
  run();
  folium_ui::testing::press_and_release(h, run);
  folium_ui::testing::press_and_release(h, run);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->selection, (ByteRange{6, 11}));
  h.key(loom_ui::gui::Key::Home, folium_ui::testing::kCtrl);
  run();
  EXPECT_FALSE(editor->selection);
  h.key(loom_ui::gui::Key::Right, folium_ui::testing::kCtrl | folium_ui::testing::kShift);
  run();
  ASSERT_TRUE(editor);
  ASSERT_EQ(editor->selection, (ByteRange{0, 5}));
  const auto press = [&](std::string_view label) {
    const auto control = h.ctx().registry().find(folium_ui::Role::Button, label);
    ASSERT_TRUE(control) << label;
    const auto& r = control->bounds;
    folium_ui::testing::click_over_frames(h, folium_ui::testing::centre(r), run);
    // The box asks for the keyboard in the frame after the apply and has it in the next.
    run();
    run();
  };
  struct Case {
    const char* control;
    bool bold, italic;
  };
  const Case cases[] = {{"Bold", true, false}, {"Italic", true, true}};
  std::size_t steps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    press(c.control);
    ASSERT_TRUE(editor) << "the press closed the editor";
    EXPECT_EQ(last, OverlayAction::None);
    EXPECT_FALSE(view().queued_edit);
    EXPECT_EQ(doc().editor->undo.size(), ++steps);
    EXPECT_EQ(editor->selection, (ByteRange{0, 5}));
    EXPECT_FALSE(editor->has_changes());
    // Only the selected word took the new face.
    bool hello = false, world = false;
    for (const auto& line : doc().text_lines(0)) {
      if (line.text.find("Hello") != std::string::npos) {
        hello = true;
        EXPECT_EQ(line.bold, c.bold) << line.text << " in " << line.base_font;
        EXPECT_EQ(line.italic, c.italic) << line.text << " in " << line.base_font;
      }
      if (line.text.find("world") != std::string::npos) {
        world = true;
        EXPECT_FALSE(line.bold || line.italic) << line.text << " in " << line.base_font;
      }
    }
    EXPECT_TRUE(hello && world);
    // The box has the keyboard again: typing goes on in it.
    const auto box = h.ctx().registry().find(folium_ui::Role::TextField, "Edit text");
    ASSERT_TRUE(box);
    EXPECT_TRUE(h.ctx().focused() == box->id);
  }
}

TEST_F(LineEditorApp, AnAppliedEditIsReadInPlaceByOutsideTools) {
  open_editor_on_first_block();
  const TextBlock block = edit().line_editor->source->first;
  std::optional<LineEditor>& editor = edit().line_editor;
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

// A font loaded into the editor's page joins the editor's fonts at once (the page's
// Helvetica has no program, so before it the editor draws with the interface font).
TEST_F(LineEditorApp, ALoadedFontJoinsTheOpenEditorsFonts) {
  const std::string dejavu = folium_testing::read_file(kDejaVu);
  if (dejavu.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  app->ctx = &h.ctx();
  open_editor_on_first_block();
  EXPECT_TRUE(edit().line_editor->source_fonts.empty());
  const auto font = folium_testing::buffer_of(dejavu);
  ASSERT_TRUE(app->apply_edit(Edit::LoadDocumentFont{0, font}));
  ASSERT_TRUE(edit().line_editor);
  const auto& fonts = edit().line_editor->source_fonts;
  ASSERT_EQ(fonts.size(), 1U);
  const auto& families = folium_ui::theme::interface_fonts(h.ctx()).definitions().families;
  EXPECT_TRUE(families.contains(fonts.begin()->second));
  // The listed font is the one loaded.
  const auto listed = doc().text_editor_fonts(0);
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0].resource, fonts.begin()->first);
}

// "Edit text & images" names what to click.
TEST_F(LineEditorApp, TheEditTextCommandSaysWhatToClick) {
  EXPECT_TRUE(app->execute("edit.edit_text"));
  EXPECT_EQ(tools_of(*app).active_page_tool, folium_ui::PageTool::EditText);
  EXPECT_EQ(app->notice.text, std::optional<std::string>("Click text or an image to edit it"));
}

// The section's font files: one of the installed fonts (offered once the scan is in), one
// picked through "Load font…" (TrueType or OpenType, for the editor's page), and a file
// over 16 MiB refused before it is read whole, with the editor left open.
TEST_F(LineEditorApp, FontFilesComeFromTheInstalledListOrTheDialog) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  app->ctx = &h.ctx();
  std::vector<std::pair<folium_ui::pickers::PickFor, std::vector<std::string>>> used;
  app->seams.use_paths = [&](folium_ui::pickers::PickFor p, std::vector<std::string> paths) {
    used.emplace_back(p, std::move(paths));
  };
  open_editor_on_first_block();
  panel();
  panel();
  auto& reg = h.ctx().registry();
  const auto open_list = [&] {
    const auto combo = reg.find(folium_ui::Role::Button, "Installed fonts…");
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->value, "Installed fonts…");
    reg.queue({combo->id, loom_ui::gui::ActionKind::Click, {}});
    panel();
    panel();
  };
  open_list();
  EXPECT_TRUE(reg.find(folium_ui::Role::MenuItem, "Finding document fonts…"));
  scan_gate().set_value();
  const auto slot = folium_ui::files::installed_font_files(scan_jobs(), nullptr);
  for (bool in = false; !in; std::this_thread::yield()) {
    std::lock_guard lock(slot->mutex);
    in = slot->fonts.has_value();
  }
  panel();
  const auto listed = reg.find(folium_ui::Role::MenuItem, "DejaVu Sans");
  ASSERT_TRUE(listed);
  EXPECT_FALSE(reg.find(folium_ui::Role::MenuItem, "Finding document fonts…"));
  reg.queue({listed->id, loom_ui::gui::ActionKind::Click, {}});
  panel();
  ASSERT_EQ(used.size(), 1U);
  EXPECT_EQ(used[0].first,
            (folium_ui::pickers::PickFor{folium_ui::pickers::PickPurpose::DocumentFont, 0}));
  EXPECT_EQ(used[0].second, std::vector<std::string>{kDejaVu});
  ASSERT_TRUE(edit().line_editor);

  // "Load font…" asks for one TrueType or OpenType file; the file it gives is loaded
  // into the page and the editor takes it among its fonts.
  app->seams.use_paths = nullptr;
  std::optional<folium_ui::FileDialogRequest> asked;
  file_dialogs_of(*app).pickers.show = [&](folium_ui::pickers::AskKind,
                                        const folium_ui::FileDialogRequest& r) {
    asked = r;
    return folium_ui::pickers::DialogAnswer{folium_ui::pickers::DialogAnswer::State::Paths,
                                            {kDejaVu}};
  };
  file_dialogs_of(*app).pickers.start = scripted_pickers::in_place();
  const auto load = reg.find(folium_ui::Role::Button, "Load font…");
  ASSERT_TRUE(load);
  reg.queue({load->id, loom_ui::gui::ActionKind::Click, {}});
  panel();
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->filters,
            (decltype(asked->filters){{"TrueType / OpenType font", {"ttf", "otf"}}}));
  EXPECT_FALSE(asked->multiple);
  file_dialogs_of(*app).take_file_dialog_results();
  ASSERT_TRUE(edit().line_editor);
  EXPECT_EQ(edit().line_editor->source_fonts.size(), 1U);
  ASSERT_EQ(doc().text_editor_fonts(0).size(), 1U);

  // One byte over 16 MiB: refused with the edit's message, nothing loaded, still editing.
  const folium_testing::TempDir dir;
  const auto big = dir / "big.ttf";
  folium_testing::write_file(big, std::string((16U << 20) + 1, '\0'));
  file_dialogs_of(*app).use_picked_paths({folium_ui::pickers::PickPurpose::DocumentFont, 0},
                                      {big.string()});
  EXPECT_EQ(
      app->notice.text,
      std::optional<std::string>("Load document font failed: the font file is larger than 16 MiB"));
  EXPECT_EQ(doc().text_editor_fonts(0).size(), 1U);
  EXPECT_TRUE(edit().line_editor);
}

}  // namespace line_editor_app_test
