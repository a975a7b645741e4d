// The text recognition family built from fake services, with no window and no
// application: its commands open its dialog or ask for files, and a file that can't be
// read stops the request before any folder is asked for or any job starts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family_commands.hpp"
#include "fake_services.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/ocr/recognition.hpp"
#include "screen_names.hpp"

namespace ocr_family_tests {

using namespace screen_test_names;
using folium_ui::TextRecognition;
namespace pickers = folium_ui::pickers;

TEST(TextRecognitionFamily, CommandsRunOnFakeServicesAlone) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  TextRecognition ocr(services);

  // The dialog needs a document; the files need none.
  EXPECT_TRUE(ocr.run("ocr.recognize", nullptr));
  EXPECT_FALSE(fake.dialog);
  fake.active_doc = DocId{4};
  EXPECT_TRUE(ocr.run("ocr.recognize", nullptr));
  EXPECT_EQ(fake.dialog, DialogId{"RecognizeText"});
  EXPECT_TRUE(ocr.run("ocr.recognize_batch", nullptr));
  EXPECT_EQ(fake.picked_for, std::vector<pickers::PickPurpose>{pickers::PickPurpose::RecognizeText});
  EXPECT_FALSE(ocr.run("ocr.enhance_camera", nullptr));

  // A document the session no longer holds starts nothing and says nothing.
  ocr.start();
  EXPECT_FALSE(ocr.progress);
  EXPECT_FALSE(ocr.running_on(DocId{4}));
  EXPECT_TRUE(fake.notices.empty());

  // Picked files that can't be read are told, and no folder is asked for.
  ocr.use_paths({"/nowhere/at/all/scan.pdf"});
  EXPECT_EQ(fake.notices, std::vector<std::string>{"Couldn't read {name}: {e}"});
  EXPECT_TRUE(fake.asked.empty());
  // Read files ask for the folder of their searchable copies.
  ocr.ocr_files({{"scan.pdf", {}}});
  ASSERT_EQ(fake.asked.size(), 1u);
  EXPECT_EQ(fake.asked[0].kind, pickers::AskKind::PickFolder);
  EXPECT_FALSE(ocr.files_progress);

  auto registry = folium_ui::testing::registered(ocr);
  folium_ui::testing::expect_table_actions(registry, TextRecognition::entries());
  // Enhancing a camera image is the camera family's, no longer a command left unbuilt here.
  EXPECT_FALSE(registry.is_not_built("ocr.enhance_camera"));
}

}  // namespace ocr_family_tests
