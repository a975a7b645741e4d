// The combine workspace built from fake services, with no window and no application: it
// takes the open documents the services list, shows itself in place of the documents,
// combines through the read-only session into a new tab, and gives the front back to the
// last tab when it closes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_services.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace combine_family_tests {

using folium_ui::CombineWorkspace;
using folium_ui::fakes::FakeServices;

std::vector<std::string> names_of(const CombineWorkspace& combine) {
  std::vector<std::string> out;
  for (const auto& file : combine.files) out.push_back(file.name);
  return out;
}

TEST(CombineFamily, TakesTheOpenDocumentsCombinesThemAndGivesTheFrontBack) {
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
  FakeServices fake;
  ASSERT_TRUE(fake.open_shown(2, 0, "Report"));
  const auto shown = *fake.active_doc;
  folium_ui::services::Services services = fake.all();
  CombineWorkspace combine(services);

  // A tab position the services don't list adds nothing; the document's own does, under
  // a PDF name, and the workspace comes in front of the documents.
  combine.add_open_documents({3});
  EXPECT_TRUE(combine.files.empty());
  combine.add_open_documents({0});
  EXPECT_EQ(names_of(combine), (std::vector<std::string>{"Report.pdf"}));
  EXPECT_TRUE(combine.tab.open);
  EXPECT_FALSE(fake.active_doc) << "no document tab is in front";
  EXPECT_TRUE(combine.showing());
  // A second file, from bytes, joins after it.
  combine.stage_with({{"blank.pdf",
                       folium_cos::bytes::make_buffer(folium_testing::blank_pdf_bytes(3)),
                       std::nullopt, std::nullopt}});
  EXPECT_EQ(names_of(combine), (std::vector<std::string>{"Report.pdf", "blank.pdf"}));

  // Combining opens one new tab, empties the list and gives the front to the last tab.
  combine.staged();
  EXPECT_EQ(fake.created, (std::vector<std::string>{"Combined.pdf"}));
  EXPECT_TRUE(combine.files.empty());
  EXPECT_FALSE(combine.tab.open);
  EXPECT_EQ(fake.active_doc, shown);
  EXPECT_TRUE(fake.notices.empty()) << fake.notices.front();
}

TEST(CombineFamily, AnEmptyFolderIsToldAndStillShowsTheWorkspace) {
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  CombineWorkspace combine(services);
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("combine-family-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  combine.add_folder(false);
  ASSERT_TRUE(fake.path_answer);
  ASSERT_EQ(fake.asked.size(), 1u);
  EXPECT_EQ(fake.asked[0].kind, folium_ui::pickers::AskKind::PickFolder);
  fake.path_answer(empty.string());
  ASSERT_EQ(fake.notices.size(), 1u);
  EXPECT_EQ(fake.notices[0], "No PDFs, images or text files found in {folder}");
  EXPECT_TRUE(combine.showing());
  std::filesystem::remove_all(empty);
}

}  // namespace combine_family_tests
