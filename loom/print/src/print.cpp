// Listing printers and submitting jobs: not written yet.

#include "loom/print/print.hpp"

namespace loom_print {

std::expected<std::vector<Printer>, Error> printers() {
  return std::unexpected(Error::not_built("listing printers"));
}

std::expected<void, Error> submit(const Job&, const std::vector<std::uint8_t>&) {
  return std::unexpected(Error::not_built("printing"));
}

}  // namespace loom_print
