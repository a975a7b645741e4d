#pragma once
// The whole application with its file dialogs answered from the test's list (each question
// noted), and a scratch folder for the files the answers name.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "scripted_pickers.hpp"

namespace scripted_pickers {

struct AppTest : ::testing::Test {
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  folium_testing::TempDir dir;
  Asked asked;
  std::vector<pk::DialogAnswer> answers;

  void SetUp() override { install(file_dialogs_of(*app).pickers, asked, answers); }
  // What the application last told the user, "<none>" when nothing.
  std::string notice() const { return app->notice.text.value_or("<none>"); }
};

}  // namespace scripted_pickers
