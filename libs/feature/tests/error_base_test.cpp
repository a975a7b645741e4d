// The shared part of the errors: a kind, said through its table with the error's own values,
// made bare from a kind, and equal only when the kind and the error's own values are.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "folium/feature/error_base.hpp"
#include "folium/testing/error_table.hpp"

namespace {

enum class LampKind : std::uint8_t { Off, Broken, Named };

inline constexpr folium_feature::Templates<LampKind, 3> kLampTemplates{{
    {LampKind::Off, "the lamp is off"},
    {LampKind::Broken, "the lamp is broken"},
    {LampKind::Named, "the lamp {name} is out"},
}};
static_assert(folium_feature::in_kind_order(kLampTemplates));

// An error with a value of its own.
class LampError : public folium_feature::ErrorBase<LampError, LampKind, kLampTemplates> {
 public:
  LampError() = default;
  static LampError named(std::string name) {
    LampError e(Kind::Named);
    e.name_ = std::move(name);
    return e;
  }
  folium_feature::Args args(folium_feature::Translate) const {
    if (kind() != Kind::Named) return {};
    return {{"name", folium_feature::data(name_)}};
  }
  friend bool operator==(const LampError&, const LampError&) = default;

 private:
  using ErrorBase::ErrorBase;
  std::string name_;
};

// An error that is its kind alone.
class BareError : public folium_feature::ErrorBase<BareError, LampKind, kLampTemplates> {};

static_assert(folium_feature::Shaped<LampError>);
static_assert(folium_feature::Shaped<BareError>);
static_assert(std::is_same_v<LampError::Kind, LampKind>);

#pragma GCC diagnostic error "-Wswitch"
std::optional<LampError> lamp_sample(LampKind kind) {
  switch (kind) {
    case LampKind::Off:
    case LampKind::Broken: return LampError::of(kind);
    case LampKind::Named: return LampError::named("hall");
  }
  return std::nullopt;
}

TEST(ErrorBase, EveryKindIsSaidThroughItsTableWithTheErrorsOwnValues) {
  folium_testing::expect_error_table<LampError>(lamp_sample);
  EXPECT_EQ(LampError().kind(), LampKind::Off);
  EXPECT_EQ(LampError::of(LampKind::Broken).message(), "the lamp is broken");
  EXPECT_EQ(LampError::named("{name} %s").message(), "the lamp {name} %s is out");
  EXPECT_EQ(BareError::of(LampKind::Named).message(), "the lamp {name} is out");
  EXPECT_TRUE(BareError::of(LampKind::Broken).args(folium_feature::english).empty());
}

// A stand-in catalogue that knows one template.
std::string_view portuguese(std::string_view text) {
  return text == "the lamp {name} is out" ? std::string_view("a lâmpada {name} apagou") : text;
}

TEST(ErrorBase, TheTranslatedTemplateIsFilledWithTheSameValues) {
  EXPECT_EQ(folium_feature::say(LampError::named("da sala"), &portuguese),
            "a lâmpada da sala apagou");
  EXPECT_EQ(folium_feature::say(LampError::of(LampKind::Off), &portuguese), "the lamp is off");
}

TEST(ErrorBase, EqualOnlyInKindAndOwnValues) {
  EXPECT_EQ(LampError::of(LampKind::Broken), LampError::of(LampKind::Broken));
  EXPECT_NE(LampError::of(LampKind::Broken), LampError::of(LampKind::Off));
  EXPECT_EQ(LampError::named("a"), LampError::named("a"));
  EXPECT_NE(LampError::named("a"), LampError::named("b"));
  EXPECT_NE(LampError::named("a"), LampError::of(LampKind::Named));
  EXPECT_EQ(BareError::of(LampKind::Named), BareError::of(LampKind::Named));
  EXPECT_NE(BareError::of(LampKind::Named), BareError::of(LampKind::Off));
}

}  // namespace
