// The shared part of the errors: a kind, said through its table with the error's own values,
// made bare from a kind, and equal only when the kind and the error's own values are. A
// fault is an error of the base with a value of its own; the lamp's error is its kind alone.
// Every error prints and compares as its English message, and a wrapped one is said through
// the same catalogue as the error that holds it.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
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

TEST(ErrorBase, AnErrorPrintsAndComparesAsItsEnglishMessage) {
  const BulbError hall = BulbError::with(LampKind::Named, &BulbError::name, std::string("hall"));
  std::ostringstream out;
  out << hall << " / " << LampError::of(LampKind::Off);
  EXPECT_EQ(out.str(), "the lamp hall is out / the lamp is off");
  EXPECT_TRUE(hall == "the lamp hall is out");
  EXPECT_TRUE("the lamp hall is out" == hall);
  EXPECT_TRUE(hall == std::string("the lamp hall is out"));
  EXPECT_FALSE(hall == "the lamp {name} is out");
  EXPECT_TRUE(hall != "the lamp is off");
}

// An error that prints and compares in words of its own keeps them over the base's.
class FuseError : public folium_feature::ErrorBase<FuseError, LampKind, kLampTemplates> {
 public:
  friend bool operator==(const FuseError&, std::string_view text) { return text == "fuse"; }
  friend std::ostream& operator<<(std::ostream& out, const FuseError&) { return out << "fuse"; }
};

TEST(ErrorBase, AnErrorsOwnPrintingAndComparingAreChosenOverTheBases) {
  std::ostringstream out;
  out << FuseError::of(LampKind::Off);
  EXPECT_EQ(out.str(), "fuse");
  EXPECT_TRUE(FuseError::of(LampKind::Off) == "fuse");
  EXPECT_FALSE(FuseError::of(LampKind::Off) == "the lamp is off");
}

TEST(ErrorBase, AWrappedErrorIsSaidThroughTheSameCatalogueOrByTheDetail) {
  const std::optional<LampError> off = LampError::of(LampKind::Off);
  const std::optional<LampError> none;
  EXPECT_EQ(folium_feature::said(off, &portuguese), "a lâmpada está apagada");
  EXPECT_EQ(folium_feature::said(off, folium_feature::english), "the lamp is off");
  EXPECT_EQ(folium_feature::said(none, &portuguese), "");
  // Without a wrapped error the lower layer's words are shown as data: as written, bounded.
  EXPECT_EQ(folium_feature::said_or_data(off, &portuguese, "{name}"), "a lâmpada está apagada");
  EXPECT_EQ(folium_feature::said_or_data(none, &portuguese, "{name} %s"), "{name} %s");
  EXPECT_EQ(folium_feature::said_or_data(none, &portuguese, std::string(300, 'x')),
            std::string(200, 'x') + "\u2026");
}

}  // namespace
