// The print back end, not written yet, refuses with its typed error and its words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/print/error.hpp"
#include "loom/print/print.hpp"

namespace {

TEST(PrintBackEnd, OperationsNotWrittenYetSayWhich) {
  const loom_print::Job job{"Office", "report.pdf", 2, true, loom_print::Duplex::LongEdge, false};
  const std::vector<std::pair<loom_print::Error, std::string>> cases = {
      {loom_print::printers().error(), "listing printers is not built yet"},
      {loom_print::submit(job, {'%', 'P', 'D', 'F'}).error(), "printing is not built yet"},
  };
  for (const auto& [error, message] : cases) {
    EXPECT_EQ(error.kind, loom_print::Error::Kind::NotBuilt);
    EXPECT_EQ(error.message(), message);
  }
}

}  // namespace
