// The kinds many errors share: a table takes their rows from the one shared table, so a
// carried error is said by its own (translated) words, an operation not built yet is named
// by its translated phrase, and a reason is shown as the library gives it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/feature/fault.hpp"

namespace {

using folium_feature::CommonKind;

enum class PumpKind : std::uint8_t { Dry, Fault, NotBuilt, Message };
inline constexpr folium_feature::Templates<PumpKind, 4> kPumpTemplates{{
    {PumpKind::Dry, "the pump is dry"},
    folium_feature::carried_row(PumpKind::Fault),
    folium_feature::not_built_row(PumpKind::NotBuilt),
    folium_feature::message_row(PumpKind::Message),
}};
static_assert(folium_feature::in_kind_order(kPumpTemplates));

class PumpError : public folium_feature::ErrorBase<PumpError, PumpKind, kPumpTemplates> {
 public:
  folium_feature::Fault fault;
  std::string text;

  folium_feature::Args args(folium_feature::Translate translate) const {
    switch (kind()) {
      case Kind::Dry: return {};
      case Kind::Fault: return {folium_feature::carried_arg(fault, translate)};
      case Kind::NotBuilt: return {folium_feature::not_built_arg(text, translate)};
      case Kind::Message: return {folium_feature::message_arg(text)};
    }
    return {};
  }
  friend bool operator==(const PumpError&, const PumpError&) = default;
};

// A stand-in catalogue: the shared templates and one operation in Portuguese.
std::string_view portuguese(std::string_view text) {
  if (text == "{what} is not built yet") return "{what} ainda não foi implementado";
  if (text == "priming the pump") return "escorvar a bomba";
  if (text == "unknown error") return "erro desconhecido";
  return text;
}

TEST(CommonKinds, ATableTakesTheSharedRowsWordForWord) {
  for (const auto& row : folium_feature::kCommonTemplates)
    EXPECT_EQ(folium_feature::common_row(PumpKind::Dry, row.kind).text, row.text);
  EXPECT_EQ(kPumpTemplates[1].text, "{error}");
  EXPECT_EQ(kPumpTemplates[2].text, "{what} is not built yet");
  EXPECT_EQ(kPumpTemplates[3].text, "{reason}");
  EXPECT_EQ(kPumpTemplates[2].kind, PumpKind::NotBuilt);
}

TEST(CommonKinds, EachSharedKindIsSaidWithItsValueInEnglishAndTranslated) {
  struct Case {
    PumpKind kind;
    std::string text;
    std::string english;
    std::string translated;
  };
  const Case cases[] = {
      // The carried error's own template, translated through the same catalogue.
      {PumpKind::Fault, "", "unknown error", "erro desconhecido"},
      // The operation is a catalogue text; a placeholder inside it is not filled again.
      {PumpKind::NotBuilt, "priming the pump", "priming the pump is not built yet",
       "escorvar a bomba ainda não foi implementado"},
      // A reason is someone else's words: never looked up nor filled.
      {PumpKind::Message, "{reason} priming the pump", "{reason} priming the pump",
       "{reason} priming the pump"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    auto error = PumpError::of(c.kind);
    error.text = c.text;
    EXPECT_EQ(error.message(), c.english);
    EXPECT_EQ(folium_feature::say(error, &portuguese), c.translated);
  }
}

}  // namespace
