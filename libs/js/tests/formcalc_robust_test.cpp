// Scripts come from documents: every source, however broken, either gives a result or one
// error, and never takes the process down. Here sources are cut and mutated from real ones
// by a fixed sequence, so a failure is the same on every run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formcalc_form.hpp"

namespace {

// Valid scripts to damage, spread over loops, recursion, assignments, built-ins, Eval and
// non-ASCII text. The literal holding \x9f is split before its "e" because a hex escape would
// otherwise take that letter as another digit.
const std::vector<std::string> kSeeds = {
    "var t = 0\nforeach v in (Item[*].Amount) do t = t + v endfor\nRound(t / Count(Item[*]), 2)",
    "if (Field1.rawValue == \"hello\") then Field1.presence = \"hidden\" elseif (Total > 3) then "
    "$host.messageBox(Format(\"$9,999.99\", Total)) else _Item.count = 4 endif",
    "func f(a, b) do if (a > 10) then return b endif f(a + 1, b & a) endfunc\nf(1, \"x\")",
    "for i = 1 upto 5 step 2 do Subform1.Amount = i * 2 endfor\nSubform1..value",
    "Num2Date(Date2Num(\"2024-02-29\"), \"MMMM D, YYYY\") & WordNum(123.45, 2) & Str(1.5, 6, 2)",
    "Concat(Upper(\"stra\xc3\x9f" "e\"), Left(\"abc\", 2), Encode(\"a b\"), Decode(\"%41\"))",
    "while (Item[0].Amount < 100) do Item[0].Amount = Item[0].Amount + 7 endwhile\nItem[+1]",
    "xfa.resolveNodes(\"$form..Amount\")\n$record.Field1\nEval(\"1 + (2 * 3)\")",
};

TEST(FormCalcRobust, MutatedSourcesEndWithAResultOrAnError) {
  // A fixed start makes the sequence repeat on every run. It must not be zero, as shifts and xors
  // would then yield zero for ever.
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // Mostly characters with meaning in the grammar, plus single bytes that can leave broken UTF-8.
  // Picks use sizeof minus 1 to skip the closing NUL.
  static constexpr char kBytes[] = "()[].,+-*/=<>&|!\"'$_ \n;0123456789aZ\xc3\xa9\x80";
  // Mutation can make a loop endless, for example by turning "+ 7" into "- 7", so tight limits
  // have to end it.
  folium_js::formcalc::Limits quick{std::chrono::seconds(2), 2'000, 64};
  int runs = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string source = kSeeds[next() % kSeeds.size()];
    const int edits = 1 + static_cast<int>(next() % 6);
    // A cut at 0 empties the source, and a further edit would then take a remainder by zero.
    for (int e = 0; e < edits && !source.empty(); ++e) {
      const std::size_t at = next() % source.size();
      switch (next() % 4) {
        case 0:
          source.erase(at, 1 + next() % 4);
          break;
        case 1:
          source.insert(at, 1, kBytes[next() % (sizeof kBytes - 1)]);
          break;
        case 2:
          source[at] = kBytes[next() % (sizeof kBytes - 1)];
          break;
        default:
          source = source.substr(0, at);
          break;
      }
    }
    SCOPED_TRACE(source);
    const auto ran = formcalc_test::run(source, "form1[0].Field1[0]", quick);
    // Exactly one of the two must be set; both or neither fails.
    EXPECT_NE(ran.outcome.result.has_value(), ran.outcome.error.has_value());
    ++runs;
  }
  EXPECT_EQ(runs, 1500);
}

}  // namespace
