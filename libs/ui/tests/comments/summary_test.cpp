// The comment summary without a window: the summary tab's name, the Summarize Options
// dialog over a real document (its sort key kept for the next summary), the new unsaved
// tab it makes and its failure for a document that is gone.

#include <gtest/gtest.h>

#include "../i18n_test_support.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/comments/comment_summary.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/comments/summary.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/look/icons.hpp"
#include "ui_harness.hpp"
#include "screen_names.hpp"

namespace comment_summary_tests {

using namespace folium_ui;
using namespace screen_test_names;
namespace cs = folium_ui::comment_summary;

// The name is built in steps that the rows separate: directories go first, with either slash, then
// the last extension in any case, then ".pdf" is added. A leading dot starts no extension, so
// ".notes" stays whole, while the closing dot of "a.b." counts as an empty one and goes. Bytes
// that are not UTF-8 become U+FFFD, and an empty name still yields a name.
TEST(CommentSummaryTab, NamesTheTabAfterTheDocumentsStem) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.final.pdf", "Summary of comments on report.final.pdf"},
      {"minutes", "Summary of comments on minutes.pdf"},
      {".notes", "Summary of comments on .notes.pdf"},
      {"a.b.", "Summary of comments on a.b.pdf"},
      {"/home/ana/Plans.v2.PDF", "Summary of comments on Plans.v2.pdf"},
      {"C:\\docs\\x.pdf", "Summary of comments on x.pdf"},
      {"", "Summary of comments on .pdf"},
      {"bad\xff.pdf", "Summary of comments on bad\xEF\xBF\xBD.pdf"},
  };
  for (const auto& [name, tab] : cases) EXPECT_EQ(cs::tab_name(name), tab) << name;
  EXPECT_EQ(cs::order_name(0), "Page");
  EXPECT_EQ(cs::order_name(3), "Type");
  // A number outside the table falls back to the first key instead of failing.
  EXPECT_EQ(cs::order_name(200), "Page");
}

// References such as "4 0 R" count the strings in this list from 1, so a new object belongs at the
// end or the numbers must be changed with it. The second note answers the first through /IRT.
std::string commented_pdf() {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>",
       "<< /Type /Annot /Subtype /Text /Rect [50 700 70 720] /T (Bo) /NM (n1) /Contents (look) >>",
       "<< /Type /Annot /Subtype /Text /Rect [50 700 70 720] /T (Cy) /IRT 4 0 R /NM (n2) "
       "/Contents (seen) >>"});
}

// The app keeps a pointer to the harness's context, so the harness is declared before it and,
// members being destroyed in reverse, outlives it.
struct Rig {
  i18n_test::EnglishAfter english;
  // Mutable so that the const lookups below can reach the context.
  mutable Harness h{{1200, 1000}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;

  explicit Rig(const std::string& name = "report.final.pdf", std::string pdf = commented_pdf()) {
    folium_ui::icons::install_decoder(h.ctx());
    app->ctx = &h.ctx();
    app->prefs.language = "en";
    // An ASSERT needs a plain return, which a constructor does not allow, so a document that fails
    // to open is reported here and the test still goes on.
    EXPECT_TRUE(
        opener_of(*app).open_bytes_with_focus(name, std::nullopt, {pdf.begin(), pdf.end()}, true));
  }
  // Draws the dialogs alone, not the app's whole window, so lookups in the registry see dialog
  // widgets and no tab strip or page.
  void draw() {
    now += 0.05;
    folium_ui::testing::frame(h, now,
                              [&](loom_ui::gui::Ui&) { folium_ui::dialogs::show(*app, h.ctx()); });
  }
  void settle() {
    for (int i = 0; i < 3; ++i) draw();
  }
  // Answers from the registry the last drawn frame left: after a change of state, draw before
  // asking.
  std::optional<WidgetNode> find(Role role, std::string_view label) const {
    return h.ctx().registry().find(role, label);
  }
  bool has_text(std::string_view text) const {
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.label == text) return true;
    return false;
  }
  void click(Role role, std::string_view label) {
    // Each turn draws two frames: what the first one changes is laid out again by the second,
    // before a test looks at the registry.
    folium_ui::testing::click_widget(h, role, label, [&] {
      draw();
      draw();
    });
  }
  void open() {
    // A failed ASSERT leaves this helper but not the test that called it, so tests check the
    // dialog themselves before relying on it.
    ASSERT_TRUE(app->execute("comment.summarize"));
    settle();
  }
  std::string active_name() const {
    // Needs an active tab whose document is still in the session.
    return app->session.get(app->tabs[*app->active_tab]->view.doc)->name;
  }
};

TEST(CommentSummaryDialog, OffersPageFirstAndKeepsTheChosenKey) {
  Rig rig;
  rig.open();
  ASSERT_EQ(rig.app->dialog, (Dialog{"SummarizeComments"}));
  for (const char* text : {"Summarize Options", "Choose a layout:", "Sort comments by:"})
    EXPECT_TRUE(rig.has_text(text)) << text;
  EXPECT_TRUE(rig.find(Role::CheckBox, "Comments only")->flags.toggled);
  EXPECT_EQ(rig.find(Role::Button, "Sort comments by:")->value, "Page");
  rig.click(Role::Button, "Sort comments by:");
  for (const char* key : {"Page", "Author", "Date", "Type"})
    EXPECT_TRUE(rig.find(Role::MenuItem, key)) << key;
  rig.click(Role::MenuItem, "Author");
  EXPECT_EQ(rig.find(Role::Button, "Sort comments by:")->value, "Author");
  // The key is kept as its place in the menu: Page 0, Author 1, Date 2, Type 3, the numbers
  // order_name takes.
  EXPECT_EQ(comment_summary_of(*rig.app).summary_order(), 1);
  // Cancel makes nothing and forgets nothing.
  rig.click(Role::Button, "Cancel");
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_EQ(rig.app->tabs.size(), 1u);
  // The same app opens the dialog again, which shows that the key outlives the dialog it was
  // chosen in.
  rig.open();
  EXPECT_EQ(rig.find(Role::Button, "Sort comments by:")->value, "Author");

  rig.click(Role::Button, "Create PDF Comment Summary");
  EXPECT_FALSE(rig.app->dialog);
  ASSERT_EQ(rig.app->tabs.size(), 2u);
  EXPECT_EQ(*rig.app->active_tab, 1u);
  EXPECT_EQ(rig.active_name(), "Summary of comments on report.final.pdf");
  EXPECT_TRUE(rig.app->has_unsaved_work(1));
  EXPECT_EQ(rig.app->notice.text, "Created a comment summary");
  // No path: the summary exists in the session alone, which goes with the unsaved work expected
  // above.
  EXPECT_FALSE(rig.app->session.get(rig.app->tabs[1]->view.doc)->path);

  // A new run starts from Page again.
  Rig fresh;
  // The first rig is still alive with Author chosen, so Page here shows that the key belongs to
  // one app and is not shared by the process.
  fresh.open();
  EXPECT_EQ(fresh.find(Role::Button, "Sort comments by:")->value, "Page");
}

TEST(CommentSummaryDialog, ADocumentWithoutCommentsStillOpensATab) {
  Rig rig("minutes", folium_testing::blank_pdf());
  // The command is not refused for want of comments.
  rig.open();
  // The notice is printed on failure because a refused command would give its reason there.
  ASSERT_EQ(rig.app->dialog, (Dialog{"SummarizeComments"})) << rig.app->notice.text.value_or("");
  rig.click(Role::Button, "Create PDF Comment Summary");
  ASSERT_EQ(rig.app->tabs.size(), 2u);
  EXPECT_EQ(rig.active_name(), "Summary of comments on minutes.pdf");
}

TEST(CommentSummaryDialog, AVanishedDocumentIsReported) {
  Rig rig;
  // Closed behind the app's back: the tab stays and holds an id the session no longer knows.
  rig.app->session.close(rig.app->tabs[0]->view.doc);
  comment_summary_of(*rig.app).summarize_comments();
  EXPECT_EQ(rig.app->tabs.size(), 1u);
  EXPECT_EQ(rig.app->notice.text, "Couldn't summarize comments: no such document");
  // Without a document tab nothing happens.
  rig.app->notice.text.reset();
  // The notice was cleared first, so a text found below could come from this second call and not
  // from the failure above.
  rig.app->active_tab.reset();
  comment_summary_of(*rig.app).summarize_comments();
  EXPECT_FALSE(rig.app->notice.text);
}

}  // namespace comment_summary_tests
