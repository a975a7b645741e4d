// The optimizer's dialog and its space audit as the widget registry sees them: the quality a
// combo box shows, the threshold following the target, the compression choice with its
// quality row, the discard boxes in tick order, the boxes that stay on, the audit's rows and
// shares, the way there and back, and what OK and Cancel start.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "dialogs/dialog_screen.hpp"
#include "documents/scripted_pickers.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/optimize/optimize_ui.hpp"
#include "held_jobs.hpp"

namespace optimize_dialog_tests {

namespace ou = folium_ui::optimize_ui;
namespace audit = folium_optimize::audit;
using folium_optimize::Compression;
using folium_redact::sanitize::Hidden;
using loom_ui::gui::Role;

struct OptimizerScreen : folium_ui::testing::DialogScreen {
  folium_ui::testing::HoldableJobs jobs{app->jobs};
  OptimizerScreen() {
    app->prefs.language = "en";
    open(folium_testing::blank_pdf(1), "Report.pdf");
  }
  folium_ui::OptimizeRuns& runs() { return folium_ui::optimize_runs_of(*app); }
  ou::OptimizeOptions& options() { return runs().options; }
  std::string open_dialog() const { return app->dialog ? app->dialog->text() : ""; }
  std::string value(Role role, std::string_view label) const { return node(role, label).value; }
  void tab(std::string_view name) { click(Role::Tab, name); }
};

TEST(OptimizeDialog, TheQualityComboShowsTheNearestPreset) {
  const struct {
    int quality;
    const char* shown;
  } rows[] = {{52, "Low"}, {35, "Minimum"}, {70, "Medium"}, {100, "Maximum"}, {0, "Minimum"}};
  for (const auto& row : rows) {
    OptimizerScreen s;
    s.command("optimize.advanced");
    ASSERT_EQ(s.open_dialog(), "Optimize");
    EXPECT_TRUE(s.shows("PDF Optimizer"));
    s.options().color.quality = static_cast<std::uint8_t>(row.quality);
    s.settle();
    EXPECT_EQ(s.value(Role::Button, "Quality"), row.shown) << row.quality;
    // Choosing a preset sets its number.
    s.click(Role::Button, "Quality");
    s.click(Role::MenuItem, "High");
    EXPECT_EQ(s.options().color.quality, 80) << row.quality;
  }
}

TEST(OptimizeDialog, CompressionChoicesAndTheThreshold) {
  OptimizerScreen s;
  s.command("optimize.advanced");
  // A target above the threshold lifts the threshold with it.
  s.options().color.target_ppi = 300;
  s.options().color.threshold_ppi = 225;
  s.settle();
  EXPECT_EQ(s.options().color.threshold_ppi, 300);
  // The two values follow the downsampling switch; the colour row is listed first.
  EXPECT_FALSE(s.node(Role::TextField, "for images above").flags.disabled);
  s.click(Role::CheckBox, "Bicubic downsampling to");
  EXPECT_FALSE(s.options().color.downsample);
  EXPECT_TRUE(s.node(Role::TextField, "Bicubic downsampling to").flags.disabled);
  EXPECT_TRUE(s.node(Role::TextField, "for images above").flags.disabled);
  EXPECT_TRUE(s.options().gray.downsample);
  // ZIP, then JPEG anew: quality 60.
  s.options().color.quality = 80;
  s.click(Role::Button, "Compression");
  s.click(Role::MenuItem, "ZIP");
  EXPECT_EQ(s.options().color.compression, Compression::Kind::Zip);
  EXPECT_EQ(s.options().color.quality, 80);  // kept while not JPEG
  s.click(Role::Button, "Compression");
  s.click(Role::MenuItem, "JPEG");
  EXPECT_EQ(s.options().color.compression, Compression::Kind::Jpeg);
  EXPECT_EQ(s.options().color.quality, 60);
  // JPEG at 80 chosen again keeps 80.
  s.options().color.quality = 80;
  s.click(Role::Button, "Compression");
  s.click(Role::MenuItem, "JPEG");
  EXPECT_EQ(s.options().color.quality, 80);
  // Without JPEG on either row the quality row is gone and the quality kept.
  for (Compression::Kind kind : {Compression::Kind::Zip, Compression::Kind::Retain}) {
    s.options().color.compression = kind;
    s.options().gray.compression = kind;
    s.settle();
    EXPECT_FALSE(s.has(Role::Button, "Quality"));
    EXPECT_EQ(s.options().color.quality, 80);
  }
}

TEST(OptimizeDialog, DiscardBoxesKeepTheTickOrderAndTheAlwaysOnBoxesStay) {
  OptimizerScreen s;
  s.command("optimize.advanced");
  s.tab("Discard User Data");
  s.click(Role::CheckBox, "Discard hidden text");
  s.click(Role::CheckBox, "Discard document information and metadata");
  s.tab("Discard Objects");
  s.click(Role::CheckBox, "Flatten form fields");
  EXPECT_EQ(s.options().hidden, (std::vector{Hidden::HiddenText, Hidden::Metadata, Hidden::FormFields}));
  EXPECT_EQ(s.value(Role::CheckBox, "Flatten form fields"), "true");
  s.click(Role::CheckBox, "Flatten form fields");
  EXPECT_EQ(s.options().hidden, (std::vector{Hidden::HiddenText, Hidden::Metadata}));
  // One box stands for links, actions and scripts together.
  s.click(Role::CheckBox, "Discard all links, actions and JavaScript");
  EXPECT_EQ(s.options().hidden, (std::vector{Hidden::HiddenText, Hidden::Metadata, Hidden::Actions}));
  // The plain switches edit their option.
  s.click(Role::CheckBox, "Discard document tags");
  EXPECT_TRUE(s.options().discard_tags);
  // Bookmarks and other applications' private data are kinds of their own.
  for (const auto& [tab, label, kind] :
       {std::tuple{"Discard Objects", "Discard bookmarks", Hidden::Bookmarks},
        std::tuple{"Discard User Data", "Discard private data of other applications", Hidden::PrivateData}}) {
    s.tab(tab);
    EXPECT_FALSE(s.node(Role::CheckBox, label).flags.disabled) << label;
    const auto before = s.options().hidden;
    s.click(Role::CheckBox, label);
    auto ticked = before;
    ticked.push_back(kind);
    EXPECT_EQ(s.options().hidden, ticked) << label;
    s.click(Role::CheckBox, label);
    EXPECT_EQ(s.options().hidden, before) << label;
  }
  s.tab("Clean Up");
  for (const char* always : {"Compress document structure (object streams)",
                             "Remove unused objects and merge identical ones"}) {
    EXPECT_EQ(s.value(Role::CheckBox, always), "true") << always;
    EXPECT_TRUE(s.node(Role::CheckBox, always).flags.disabled) << always;
    s.click(Role::CheckBox, always);
    EXPECT_EQ(s.value(Role::CheckBox, always), "true") << always;
  }
  EXPECT_EQ(s.options().tab, 3);
}

TEST(OptimizeDialog, TheAuditTableShowsSharesOfTheTotalAndNoEmptyRows) {
  std::uint64_t total = 0;
  const std::vector<audit::SpaceUse> uses{{1, 0, audit::SpaceCategory::Images},
                                          {0, 0, audit::SpaceCategory::Bookmarks},
                                          {7, 0, audit::SpaceCategory::Fonts}};
  const auto rows = ou::audit_rows(uses, total);
  EXPECT_EQ(total, 8u);
  EXPECT_EQ(rows, (std::vector<ou::AuditRow>{{"Images", "1", "12.50%"}, {"Fonts", "7", "87.50%"}}));
  // The labels the table shows are the library's, in its category order.
  for (std::size_t i = 0; i < audit::kCategories; ++i) {
    const auto c = static_cast<audit::SpaceCategory>(i);
    EXPECT_EQ(ou::category_label(c), audit::label(c)) << i;
  }

  OptimizerScreen s;
  s.runs().audited = uses;
  s.app->dialog = folium_ui::Dialog{"AuditSpace"};
  s.settle();
  EXPECT_TRUE(s.shows("Space Audit"));
  for (const char* text : {"Description", "Bytes", "Percentage", "Images", "12.50%", "Fonts", "87.50%",
                           "Total", "8", "100.00%"})
    EXPECT_TRUE(s.shows(text)) << text;
  EXPECT_FALSE(s.shows("Bookmarks"));
  // With nothing measured: the header and the total alone.
  s.runs().audited.clear();
  s.settle();
  EXPECT_TRUE(s.shows("Total"));
  EXPECT_TRUE(s.shows("0"));
  EXPECT_FALSE(s.shows("Images"));
}

TEST(OptimizeDialog, TheAuditMeasuresTheDocumentAndOkReturnsToTheSameTab) {
  OptimizerScreen s;
  s.command("optimize.advanced");
  s.tab("Discard User Data");
  s.click(Role::CheckBox, "Discard hidden text");
  const ou::OptimizeOptions before = s.options();
  s.click(Role::Button, "Audit space usage…");
  ASSERT_EQ(s.open_dialog(), "AuditSpace");
  EXPECT_FALSE(s.runs().audited.empty());
  EXPECT_TRUE(s.shows("Content Streams") || s.shows("Document Overhead"));
  EXPECT_FALSE(s.runs().running());
  s.click(Role::Button, "OK");
  EXPECT_EQ(s.open_dialog(), "Optimize");
  EXPECT_EQ(s.options(), before);
  EXPECT_EQ(s.value(Role::CheckBox, "Discard hidden text"), "true");
}

TEST(OptimizeDialog, CancelStartsNothingAndOkStartsTheRunWithTheOptions) {
  {
    OptimizerScreen s;
    s.jobs.hold = true;
    s.command("optimize.advanced");
    s.click(Role::Button, "Cancel");
    EXPECT_EQ(s.open_dialog(), "");
    EXPECT_FALSE(s.runs().running());
    EXPECT_EQ(s.jobs.held.size(), 0u);
  }
  OptimizerScreen s;
  s.jobs.hold = true;
  s.command("optimize.advanced");
  s.options().discard_tags = true;
  s.click(Role::Button, "OK");
  EXPECT_EQ(s.open_dialog(), "");
  EXPECT_TRUE(s.runs().running());
  EXPECT_EQ(s.jobs.held.size(), 1u);
  // The one-step command uses the preset, not the dialog's options, and waits its turn.
  s.command("optimize.reduce");
  EXPECT_EQ(s.app->notice.text.value_or(""), "Optimization is already running");
  EXPECT_TRUE(s.options().discard_tags);
  // Run to its end, the copy is offered under the dialog's name.
  scripted_pickers::Asked asked;
  std::vector<folium_ui::pickers::DialogAnswer> answers;
  folium_testing::TempDir dir;
  scripted_pickers::install(file_dialogs_of(*s.app).pickers, asked, answers);
  answers.push_back(scripted_pickers::paths({(dir / "copy.pdf").string()}));
  s.jobs.release();
  s.runs().poll();
  file_dialogs_of(*s.app).take_file_dialog_results();
  EXPECT_FALSE(s.runs().running());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].second.file_name, "Report (optimized).pdf");
  EXPECT_TRUE(s.app->notice.text.value_or("").starts_with("Saved ")) << s.app->notice.text.value_or("");
}

}  // namespace optimize_dialog_tests
