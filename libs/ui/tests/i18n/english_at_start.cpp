// Every test of the screens starts in English, whatever language the test before it left
// current: an application's frame sets its own language, and a suite that ran frames in
// Portuguese must not decide what the next suite reads.

#include <gtest/gtest.h>

#include "folium/ui/i18n/languages.hpp"

namespace {

class EnglishAtEachTestStart final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
  }
};

const bool english_listener_installed =
    (::testing::UnitTest::GetInstance()->listeners().Append(new EnglishAtEachTestStart), true);

}  // namespace
