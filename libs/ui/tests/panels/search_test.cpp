// The inspector's Search tab: its status line, the result lines with their context, the
// 2000-line cap, the options searching again and a click showing the match.

#include <gtest/gtest.h>

#include "folium/render/text/page_text.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include <tuple>
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/panels/panels.hpp"
#include "ui_harness.hpp"

namespace folium_ui::panels {
namespace search_tab_test {

namespace gui = loom_ui::gui;
using folium_render::text::PageText;

// A page text of one glyph per character of `text` (UTF-8), a space marking a word break.
std::shared_ptr<PageText> page_text(std::string_view text) {
  auto layer = std::make_shared<PageText>();
  bool space = false;
  float x = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    const std::string ch(text.substr(i, len));
    i += len;
    if (ch == " ") {
      space = true;
      continue;
    }
    folium_render::text::TextGlyph g;
    g.text = ch;
    g.rect = {x, 10, x + 6, 20};
    x += 6;
    layer->push(g, 0, space);
    space = false;
  }
  return layer;
}

const gui::WidgetNode* node(Harness& h, Role role, std::string_view label) {
  for (const auto& n : h.ctx().registry().last_frame())
    if (n.role == role && n.label == label) return &n;
  return nullptr;
}

std::size_t result_lines(Harness& h) {
  std::size_t n = 0;
  for (const auto& w : h.ctx().registry().last_frame())
    if (w.role == Role::Button && w.label.starts_with("\xE2\x80\xA6")) ++n;
  return n;
}

// The tab's body for a document of `pages` pages drawn into a column `height` tall.
struct Tab {
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  Harness h;
  double now = 0;
  explicit Tab(int pages, float height = 900) : h({400, height}) {
    EXPECT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                   folium_testing::blank_pdf_bytes(pages), true));
  }
  canvas::DocView& view() { return app->tabs[0]->view; }
  void frame() {
    now += 0.016;
    testing::frame(h, now, [&](gui::Ui& ui) {
      Column col(ui);
      search_body(col, Tokens::get(ui.ctx()),
                  app->session.get(view().doc)->info, view());
    });
  }
  void settle() {
    frame();
    frame();
  }
};

TEST(SearchTab, StatusCountsAndSearchingText) {
  const char* searching = "Searching\xE2\x80\xA6 3 of 10 pages";
  for (auto [query, found, searched, text] :
       {std::tuple<const char*, std::size_t, std::uint64_t, std::string>{"", 0, 10, ""},
        {"   ", 4, 10, ""},
        {"word", 0, 3, searching},
        {"word", 1, 3, "1 instance (searching\xE2\x80\xA6 3 of 10 pages)"},
        {"word", 1, 10, "1 instance"},
        {"word", 0, 10, "0 instances"},
        {" word ", 2500, 10, "2500 instances"}})
    EXPECT_EQ(search_status(query, found, searched, 10), text) << query << found << searched;
}

TEST(SearchTab, ResultLinesKeepTheirContextWhole) {
  // A match at the page's start keeps the leading "…"; runs of breaks become one space.
  auto layer = page_text("Quire finds words");
  EXPECT_EQ(result_line(*layer, 0, 5),
            (ResultLine{"\xE2\x80\xA6 ", "Quire", " finds words\xE2\x80\xA6"}));
  // 36 characters each side, counted in characters: two-byte letters are never cut.
  std::string accents;
  for (int i = 0; i < 50; ++i) accents += "\xC3\xA9";  // é
  layer = page_text(accents + "X" + accents);
  const ResultLine line = result_line(*layer, 50, 51);
  std::string expected;
  for (int i = 0; i < 36; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(line.before, "\xE2\x80\xA6" + expected + " ");
  EXPECT_EQ(line.match, "X");
  EXPECT_EQ(line.after, " " + expected + "\xE2\x80\xA6");
  // Positions past the text are clamped.
  EXPECT_EQ(result_line(*layer, 500, 900).match, "");
}

TEST(SearchTab, AtMost2000LinesWhileTheStatusCountsAll) {
  Tab tab(2, 60000);
  std::string text;
  for (int i = 0; i < 1250; ++i) text += "ab ";
  tab.view().render.text_layers[0] = page_text(text);
  tab.view().render.text_layers[1] = page_text(text);
  tab.view().open_find(true);
  tab.view().find->query = "ab";
  tab.settle();
  ASSERT_EQ(tab.view().find->matches.size(), 2500u);
  EXPECT_TRUE(tab.view().find->in_panel);
  EXPECT_EQ(result_lines(tab.h), kSearchLines);
  EXPECT_TRUE(node(tab.h, Role::Label, "2500 instances"));
  EXPECT_TRUE(node(tab.h, Role::Label, "Page 1"));
  EXPECT_TRUE(node(tab.h, Role::Label, "Page 2"));
  // The field is named by the question and shows the query.
  const auto* field =
      node(tab.h, Role::TextField, "What word or phrase would you like to search for?");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->value, "ab");
}

TEST(SearchTab, OptionsSearchAgainAndAClickShowsTheMatch) {
  Tab tab(3);
  // Chosen without a find, the tab starts one with the focus in its field.
  tab.settle();
  ASSERT_TRUE(tab.view().find);
  EXPECT_TRUE(node(tab.h, Role::Label, "What word or phrase would you like to search for?"));
  tab.view().render.text_layers[0] = page_text("Word word");
  tab.view().render.text_layers[2] = page_text("a word here");
  tab.view().find->query = "word";
  tab.settle();
  EXPECT_EQ(tab.view().find->matches.size(), 3u);
  EXPECT_TRUE(node(tab.h, Role::Label, "3 instances (searching\xE2\x80\xA6 2 of 3 pages)"));
  // "Case-sensitive" searches again though the query did not change.
  const auto* cased = node(tab.h, Role::CheckBox, "Case-sensitive");
  ASSERT_TRUE(cased);
  tab.h.ctx().registry().queue({cased->id, gui::ActionKind::Click, {}});
  tab.settle();
  EXPECT_TRUE(tab.view().find->match_case);
  EXPECT_EQ(tab.view().find->matches.size(), 2u);
  EXPECT_EQ(tab.view().find->last_query, "word");
  // A click on the line of page 3 makes it current and turns to its page.
  const auto* on_page3 = node(tab.h, Role::Button, "\xE2\x80\xA6" "a word here\xE2\x80\xA6");
  ASSERT_TRUE(on_page3);
  tab.h.ctx().registry().queue({on_page3->id, gui::ActionKind::Click, {}});
  tab.settle();
  EXPECT_EQ(tab.view().find->current, 1u);
  EXPECT_EQ(tab.view().page, 2u);
  // Spaces only: an empty status and no lines.
  tab.view().find->query = "   ";
  tab.settle();
  EXPECT_EQ(result_lines(tab.h), 0u);
}

}  // namespace search_tab_test
}  // namespace folium_ui::panels
