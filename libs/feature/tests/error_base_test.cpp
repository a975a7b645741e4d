// The shared part of the errors: a kind, said through its table with the error's own values,
// made bare from a kind, and equal only when the kind and the error's own values are. A
// fault is an error of the base with a value of its own; the lamp's error is its kind alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "folium/feature/error_base.hpp"
#include "folium/feature/fault.hpp"

namespace {

using folium_feature::Fault;
using folium_feature::FaultKind;

enum class LampKind : std::uint8_t { Off, Named };
inline constexpr folium_feature::Templates<LampKind, 2> kLampTemplates{
    {{LampKind::Off, "the lamp is off"}, {LampKind::Named, "the lamp {name} is out"}}};

class LampError : public folium_feature::ErrorBase<LampError, LampKind, kLampTemplates> {};

static_assert(folium_feature::Shaped<LampError>);
static_assert(std::is_same_v<LampError::Kind, LampKind>);
static_assert(&LampError::templates == &kLampTemplates);

TEST(ErrorBase, AnErrorIsSaidThroughItsTableWithItsOwnValues) {
  EXPECT_EQ(LampError().kind(), LampKind::Off);
  EXPECT_EQ(LampError::of(LampKind::Off).message(), "the lamp is off");
  // No values of its own: a placeholder stays as written.
  EXPECT_TRUE(LampError::of(LampKind::Named).args(folium_feature::english).empty());
  EXPECT_EQ(LampError::of(LampKind::Named).message(), "the lamp {name} is out");
  // A kind set by the error's own constructor, its value filling the template as data.
  EXPECT_EQ(Fault().kind(), FaultKind::Unknown);
  EXPECT_EQ(Fault().message(), "unknown error");
  EXPECT_EQ(Fault::threw("{what} %s").kind(), FaultKind::Threw);
  EXPECT_EQ(Fault::threw("{what} %s").message(), "{what} %s");
  EXPECT_EQ(Fault::of(FaultKind::Threw).kind(), FaultKind::Threw);
}

// A stand-in catalogue that knows one template.
std::string_view portuguese(std::string_view text) {
  return text == "the lamp is off" ? std::string_view("a lâmpada está apagada") : text;
}

TEST(ErrorBase, TheTranslatedTemplateIsFilledWithTheSameValues) {
  EXPECT_EQ(folium_feature::say(LampError::of(LampKind::Off), &portuguese),
            "a lâmpada está apagada");
  EXPECT_EQ(folium_feature::say(Fault::threw("sem memória"), &portuguese), "sem memória");
}

TEST(ErrorBase, EqualOnlyInKindAndOwnValues) {
  EXPECT_EQ(LampError::of(LampKind::Named), LampError::of(LampKind::Named));
  EXPECT_NE(LampError::of(LampKind::Named), LampError::of(LampKind::Off));
  EXPECT_EQ(Fault::threw("a"), Fault::threw("a"));
  EXPECT_NE(Fault::threw("a"), Fault::threw("b"));
  // The same text under another kind is another error.
  EXPECT_NE(Fault::of(FaultKind::Threw), Fault::unknown());
  EXPECT_EQ(Fault::threw(""), Fault::unknown());
}

// A lamp error with values of its own, each made by naming the members its kind fills.
class BulbError : public folium_feature::ErrorBase<BulbError, LampKind, kLampTemplates> {
 public:
  std::string name;
  int watts = 0;
  folium_feature::Args args(folium_feature::Translate) const { return {{"name", name}}; }
  friend bool operator==(const BulbError&, const BulbError&) = default;
};

TEST(ErrorBase, AnErrorMadeWithNamedMembersHoldsThemUnderItsKind) {
  const BulbError hall = BulbError::with(LampKind::Named, &BulbError::name, std::string("hall"),
                                         &BulbError::watts, 60);
  EXPECT_EQ(hall.kind(), LampKind::Named);
  EXPECT_EQ(hall.name, "hall");
  EXPECT_EQ(hall.watts, 60);
  EXPECT_EQ(hall.message(), "the lamp hall is out");
  // One member named: the others keep their defaults; none named: the bare error.
  const BulbError porch = BulbError::with(LampKind::Named, &BulbError::watts, 40);
  EXPECT_EQ(porch.name, "");
  EXPECT_EQ(porch.watts, 40);
  EXPECT_NE(porch, BulbError::with(LampKind::Named, &BulbError::watts, 60));
  EXPECT_EQ(BulbError::with(LampKind::Off), BulbError::of(LampKind::Off));
}

}  // namespace
