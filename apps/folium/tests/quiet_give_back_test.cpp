/*
 * Checks when a gate fed with one note per frame says that memory should go back: once, after the
 * holdings have changed and then stayed the same for kQuiet. The first test plays tables of notes
 * against note(), a fresh gate for each table. The second follows a single gate and asks due_in()
 * how long is left. Times are passed in, so nothing sleeps.
 */
#include "quiet_give_back.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace folium {
namespace {

using Clock = QuietGiveBack::Clock;
using std::chrono::milliseconds;

// One frame's note: the views' holdings at a time after the first frame, and whether
// the memory goes back then.
struct Note {
  std::uint64_t holdings;
  int at_ms;
  bool gives_back;
};

// The notes of a case go to the same gate in order, so each expectation depends on those before it
// and the times must not go backwards.
struct Case {
  std::string name;
  std::vector<Note> notes;
};

TEST(QuietGiveBack, GivesBackOncePerPauseAfterTheHoldingsChanged) {
  // The tables are written in terms of the pause, so they hold if its length changes. A pause ends
  // exactly at kQuiet: one millisecond earlier is still false.
  const int quiet = static_cast<int>(QuietGiveBack::kQuiet.count());
  const std::vector<Case> cases = {
      {"the first frame's holdings are only recorded",
       {{7, 0, false}, {7, quiet, false}, {7, 3 * quiet, false}}},
      {"a change, then a full pause",
       {{7, 0, false}, {8, 10, false}, {8, 10 + quiet - 1, false}, {8, 10 + quiet, true}}},
      {"once per pause, however long it lasts",
       {{7, 0, false}, {8, 10, false}, {8, 10 + quiet, true}, {8, 10 + 2 * quiet, false},
        {8, 10 + 5 * quiet, false}}},
      {"steady paging never reaches a pause",
       {{1, 0, false}, {2, quiet / 2, false}, {3, quiet, false}, {4, 3 * quiet / 2, false},
        {5, 2 * quiet, false}, {5, 2 * quiet + quiet - 1, false}, {5, 3 * quiet, true}}},
      {"a change back to what was held is a change too",
       {{7, 0, false}, {8, 10, false}, {7, 20, false}, {7, 10 + quiet, false},
        {7, 20 + quiet, true}}},
      {"a later change starts a new pause",
       {{7, 0, false}, {8, 10, false}, {8, 10 + quiet, true}, {9, 20 + quiet, false},
        {9, 20 + 2 * quiet, true}}},
  };
  const Clock::time_point start{};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuietGiveBack gate;
    for (const Note& n : c.notes) {
      SCOPED_TRACE("at " + std::to_string(n.at_ms) + " ms");
      EXPECT_EQ(gate.note(n.holdings, start + milliseconds(n.at_ms)), n.gives_back);
    }
  }
}

// No give-back is due before the first note, after the first note, which only sets the baseline,
// or once memory has gone back. After the change at 100 ms the whole pause is left, and at 400 ms
// it is 300 ms less.
TEST(QuietGiveBack, SaysWhenTheNextGiveBackIsDueSoThatAFrameComesThen) {
  const Clock::time_point start{};
  QuietGiveBack gate;
  EXPECT_EQ(gate.due_in(start), std::nullopt);
  gate.note(7, start);
  EXPECT_EQ(gate.due_in(start), std::nullopt);
  gate.note(8, start + milliseconds(100));
  EXPECT_EQ(gate.due_in(start + milliseconds(100)), std::optional<Clock::duration>(QuietGiveBack::kQuiet));
  EXPECT_EQ(gate.due_in(start + milliseconds(400)),
            std::optional<Clock::duration>(QuietGiveBack::kQuiet - milliseconds(300)));
  // A frame late for it is due at once.
  EXPECT_EQ(gate.due_in(start + milliseconds(100) + 2 * QuietGiveBack::kQuiet),
            std::optional<Clock::duration>(Clock::duration::zero()));
  // Asking about a later time above changed nothing in the gate: the note at exactly one pause
  // after the change still gives back.
  EXPECT_TRUE(gate.note(8, start + milliseconds(100) + QuietGiveBack::kQuiet));
  EXPECT_EQ(gate.due_in(start + milliseconds(100) + QuietGiveBack::kQuiet), std::nullopt);
}

}  // namespace
}  // namespace folium
