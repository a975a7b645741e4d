#pragma once
// The application with one blank letter page open in English, for the Fill & Sign tests
// that work on a document: its view, the text box being typed on it and the session's
// record of it.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "test_names.hpp"

namespace fill_sign_test_names {

struct FillSignDocument : ::testing::Test {
  // `author` signs the comments made on the page.
  explicit FillSignDocument(std::string author) : author(std::move(author)) {}

  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  std::string author;

  void SetUp() override {
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    comment_prefs_of(*app).author = author;
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                      folium_testing::blank_pdf_bytes(), true));
  }
  folium_ui::canvas::DocView& view() { return app->tabs[*app->active_tab]->view; }
  std::optional<fsg::TypeBox>& type_box() {
    return folium_ui::fill_tools_of(*app, view().doc).type_box;
  }
  const folium_engine::Document& doc() { return *app->session.get(view().doc); }
};

}  // namespace fill_sign_test_names
