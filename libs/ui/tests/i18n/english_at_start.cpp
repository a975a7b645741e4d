// Every test of the screens starts in English with the decimal point, whatever language and
// separator the test before it left current: an application's frame sets its own language,
// and a suite that ran frames in Portuguese must not decide what the next suite reads.

#include <gtest/gtest.h>

#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/regional.hpp"

namespace {

class EnglishAtEachTestStart final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    folium_ui::decimals::set_comma(false);
  }
};

const bool english_listener_installed =
    (::testing::UnitTest::GetInstance()->listeners().Append(new EnglishAtEachTestStart), true);

}  // namespace
