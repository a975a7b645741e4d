// The summary's records are plain values.

#include <gtest/gtest.h>

#include "folium/render/inspect/doc_info.hpp"

namespace {

namespace in = folium_render::inspect;

// Checks that a default-constructed DocInfo holds no data, then fills several of its lists and
// verifies value semantics: a copy compares equal, and editing the copy leaves the source alone.
TEST(InspectRecords, NewSummaryIsEmptyAndCopiesAreDeep) {
  in::DocInfo info;
  EXPECT_FALSE(info.title || info.author || info.subject || info.keywords || info.creator ||
               info.producer);
  EXPECT_EQ(info.version, "");
  EXPECT_EQ(info.file_size, 0u);
  EXPECT_FALSE(info.encrypted || info.tagged || info.javascript || info.outline_truncated);
  EXPECT_FALSE(info.xfa.has_value());
  EXPECT_TRUE(info.pages.empty() && info.outline.empty() && info.annotations.empty() &&
              info.fields.empty() && info.links.empty() && info.layers.empty() &&
              info.radio_groups.empty() && info.fonts.empty() && info.attachments.empty() &&
              info.warnings.empty());

  info.title = "Report";
  info.pages.push_back(in::PageInfo::make("1", {0, 0, 10, 10}, {0, 0, 10, 10}, 0, 1));
  // Nested under another item so that the copy has to reach below the top level of the outline.
  in::OutlineItem child{"child", 0, {in::DestView::Fit{}}, false, {}};
  info.outline.push_back({"top", std::nullopt, {}, true, {child}});
  info.links.push_back({{in::LinkTarget::Uri{"https://example.org"}}, 0, 1, {0, 0, 1, 1}});
  info.attachments.push_back({12, "a.txt", std::nullopt, {in::AttachmentSource::Named{"a"}}});
  info.radio_groups.push_back({{5, 0}, {6, 0}});

  in::DocInfo copy = info;
  EXPECT_EQ(copy, info);
  // Edits go to a grandchild string and a list element; storage shared between the two summaries
  // would show up in info.
  copy.outline[0].children[0].title = "changed";
  copy.pages[0].label = "i";
  EXPECT_EQ(info.outline[0].children[0].title, "child");
  EXPECT_EQ(info.pages[0].label, "1");
  // Equality must look into nested records, since only those differ now.
  EXPECT_NE(copy, info);
}

}  // namespace
