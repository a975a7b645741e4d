// "Detect form fields" as the user runs it: the fields found become one undo step and the
// notification counts them; a page with nothing to find says so and adds no step.

#include <gtest/gtest.h>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"

namespace detect_command_tests {

using folium_ui::FoliumApp;

// One page drawing `content`.
std::string page_drawing(const std::string& content) {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
       folium_testing::stream_object(content)});
}

std::unique_ptr<FoliumApp> showing(const std::string& pdf) {
  auto app = FoliumApp::create();
  EXPECT_TRUE(opener_of(*app).open_bytes_with_focus("form.pdf", std::nullopt,
                                                 folium_testing::bytes_of(pdf), true));
  return app;
}

std::vector<std::string> undo_labels(const FoliumApp& app) {
  std::vector<std::string> out;
  for (const auto& step : app.session.get(app.tabs[0]->view.doc)->editor->undo)
    out.push_back(step.label.text());
  return out;
}

TEST(DetectFieldsCommand, CountsTheFieldsItAddsAsOneStep) {
  const struct {
    const char* content;
    const char* notice;
    std::size_t fields;
  } rows[] = {
      {"100 600 10 10 re S", "Detected 1 form field", 1},
      {"100 600 10 10 re S 100 500 10 10 re S 72 400 m 300 400 l S", "Detected 3 form fields", 3},
  };
  for (const auto& row : rows) {
    auto app = showing(page_drawing(row.content));
    ASSERT_TRUE(app->execute("form.detect"));
    EXPECT_EQ(app->notice.text.value_or(""), row.notice);
    EXPECT_EQ(undo_labels(*app), std::vector<std::string>{"Detect form fields"}) << row.content;
    EXPECT_EQ(app->session.get(app->tabs[0]->view.doc)->fields->size(), row.fields);
    EXPECT_TRUE(app->session.get(app->tabs[0]->view.doc)->modified);
  }
}

// The tools panel's "Detect form fields" runs its command by id, as the palette does.
TEST(DetectFieldsCommand, TheToolsPanelEntryRunsIt) {
  auto app = showing(page_drawing("100 600 10 10 re S"));
  app->run_command("form.detect");
  EXPECT_EQ(app->notice.text.value_or(""), "Detected 1 form field");
  EXPECT_EQ(undo_labels(*app), std::vector<std::string>{"Detect form fields"});
}

TEST(DetectFieldsCommand, AnEmptyPageFindsNothing) {
  auto app = showing(folium_testing::blank_pdf());
  ASSERT_TRUE(app->execute("form.detect"));
  EXPECT_EQ(app->notice.text.value_or(""), "No form fields were detected");
  EXPECT_TRUE(undo_labels(*app).empty());
  EXPECT_FALSE(app->session.get(app->tabs[0]->view.doc)->modified);
}

// "Prepare a form" on a form without fields starts with the detected ones; a form that has
// fields, or a document that may not be changed, is left as it is.
TEST(DetectFieldsCommand, PreparingAFormWithoutFieldsDetectsThem) {
  auto app = showing(page_drawing("100 600 10 10 re S"));
  ASSERT_TRUE(app->execute("form.prepare"));
  EXPECT_TRUE(app->is_preparing());
  EXPECT_EQ(app->notice.text.value_or(""), "Detected 1 form field");
  EXPECT_EQ(undo_labels(*app), std::vector<std::string>{"Detect form fields"});

  // Preparing again finds the field there and detects nothing more.
  app->notice.text.reset();
  ASSERT_TRUE(app->execute("form.prepare"));
  EXPECT_EQ(undo_labels(*app), std::vector<std::string>{"Detect form fields"});
  EXPECT_FALSE(app->notice.text.has_value());
}

}  // namespace detect_command_tests
