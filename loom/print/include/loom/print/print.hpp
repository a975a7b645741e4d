#pragma once
// The printers of the system and the jobs sent to them. A job carries a finished,
// print-ready PDF; laying pages out on sheets is the printing library's (folium_print).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "loom/print/error.hpp"

namespace loom_print {

// One printer the system offers.
struct Printer {
  std::string name;
  bool is_default = false;
  std::optional<bool> two_sided;  // absent when the printer does not say
  friend bool operator==(const Printer&, const Printer&) = default;
};

// How the sheets of a job are printed on both sides.
enum class Duplex : std::uint8_t { Off, LongEdge, ShortEdge };

// One print job: the printer, the copies and how they are printed.
struct Job {
  std::string printer;
  std::string title;
  std::uint32_t copies = 1;
  bool collate = true;
  Duplex duplex = Duplex::Off;
  bool grayscale = false;
  friend bool operator==(const Job&, const Job&) = default;
};

// The printers of the system. Not built yet: refuses with "listing printers is not
// built yet".
std::expected<std::vector<Printer>, Error> printers();

// Sends the print-ready PDF to the job's printer. Not built yet: refuses with "printing
// is not built yet".
std::expected<void, Error> submit(const Job& job, const std::vector<std::uint8_t>& pdf);

}  // namespace loom_print
