// A dynamic form's layout as a job of its own: the placeholder opens at once, the layout
// open reports its pages and stops when asked, gives up at the page limit with its reason,
// and its document takes the placeholder's place unless the user changed it meanwhile.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "folium/engine/xfa_layout_job.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "helpers.hpp"

namespace {

using namespace folium_engine;
using namespace folium_engine::test;

// A draw 0.01 inch wide of 200,000 characters: one character a line, past 500 pages.
std::string hostile_form() {
  return folium_testing::letter_form_pdf(
      "<draw name=\"d\" w=\"0.01in\"><value><text>" + std::string(200000, 'x') +
          "</text></value></draw>",
      "");
}

const std::string kTwoFields =
    "<field name=\"name\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>"
    "<field name=\"city\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>";

// The open of `bytes` as the layout job makes it: laid out, with `watch` asked at each page.
std::expected<folium_engine::Document, folium_render::OpenError> laid_open(
    const Session& s, const std::string& bytes, std::function<bool(std::size_t)> watch) {
  PreparedOpen prepared = s.prepare_open("form.pdf", "/tmp/form.pdf", std::nullopt);
  prepared.layout_watch = std::move(watch);
  return prepared.run(buffer_of(bytes));
}

std::vector<std::string> warnings_of(const folium_engine::Document& doc) {
  std::vector<std::string> out;
  for (const auto& w : doc.info.warnings) out.push_back(w.message());
  return out;
}

// The placeholder opens without laying the form out, and says a layout is owed; the layout
// open of a hostile form counts its pages up to the limit and gives up there with the
// limit's words, or stops at once when its watch says so.
TEST(XfaLayoutJob, TheLayoutGivesUpAtThePageLimitOrWhenStopped) {
  Session s = test_session();
  const std::string bytes = hostile_form();
  PreparedOpen placeholder = s.prepare_open("form.pdf", "/tmp/form.pdf", std::nullopt);
  placeholder.layout_later = true;
  auto shown = placeholder.run(buffer_of(bytes));
  ASSERT_TRUE(shown) << shown.error().message();
  EXPECT_TRUE(shown->layout_owed);
  EXPECT_FALSE(shown->xfa_report != nullptr);
  EXPECT_EQ(shown->info.pages.size(), 1u) << "the file's placeholder page";
  EXPECT_TRUE(warnings_of(*shown).empty());

  struct Case {
    std::size_t stop_at;  // the watch says stop once this many pages are made
    std::size_t last_seen;
    std::string warning;
  };
  const Case cases[] = {
      {1000, 500, "This dynamic XFA form could not be laid out: the form lays out to more than 500 pages"},
      {3, 3, "This dynamic XFA form could not be laid out: the layout was stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    std::size_t seen = 0;
    auto laid = laid_open(s, bytes, [&](std::size_t pages) {
      seen = pages;
      return pages < c.stop_at;
    });
    ASSERT_TRUE(laid) << laid.error().message();
    EXPECT_EQ(seen, c.last_seen);
    EXPECT_FALSE(laid->layout_owed);
    EXPECT_FALSE(laid->xfa_report != nullptr);
    EXPECT_EQ(warnings_of(*laid), std::vector<std::string>{c.warning});
  }
}

// The laid-out document takes the placeholder's place under its identifier, its pages and
// report with it; a placeholder the user changed meanwhile keeps the change, and a document
// laid out already takes nothing.
TEST(XfaLayoutJob, TheLaidOutFormTakesThePlaceholdersPlaceUnlessItChanged) {
  Session s = test_session();
  const std::string bytes = folium_testing::letter_form_pdf(kTwoFields, "<name>Ann</name>");
  PreparedOpen placeholder = s.prepare_open("form.pdf", "/tmp/form.pdf", std::nullopt);
  placeholder.layout_later = true;
  auto id = s.adopt(placeholder.run(buffer_of(bytes)));
  ASSERT_TRUE(id);
  folium_engine::Document* shown = s.get_mut(*id);
  ASSERT_TRUE(shown && shown->layout_owed);
  const std::uint64_t at = shown->generation;

  auto changed = laid_open(s, bytes, {});
  ASSERT_TRUE(changed);
  shown->generation += 1;
  EXPECT_FALSE(take_layout(*shown, at, std::move(*changed)));
  EXPECT_TRUE(shown->layout_owed);
  shown->generation -= 1;

  std::size_t pages_seen = 0;
  auto laid = laid_open(s, bytes, [&](std::size_t pages) {
    pages_seen = pages;
    return true;
  });
  ASSERT_TRUE(laid);
  EXPECT_EQ(pages_seen, 0u) << "asked before the first page, which is the last";
  ASSERT_TRUE(take_layout(*shown, at, std::move(*laid)));
  EXPECT_EQ(s.get(*id), shown);
  EXPECT_EQ(shown->id, *id);
  EXPECT_GT(shown->generation, at);
  EXPECT_FALSE(shown->layout_owed);
  ASSERT_TRUE(shown->xfa_report != nullptr);
  EXPECT_EQ(shown->xfa_report->fields, 2u);
  auto again = laid_open(s, bytes, {});
  ASSERT_TRUE(again);
  EXPECT_FALSE(take_layout(*shown, shown->generation, std::move(*again)));
}

}  // namespace
