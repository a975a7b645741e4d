#pragma once
// The print back end's two calls that can fail, with their errors as the printing
// library's: the job's refusal or the preferences' failure comes back as Spool with the
// back end's text.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/print/error.hpp"
#include "loom/print/print.hpp"

namespace folium_print::spool {

// Sends the print-ready PDF; the job's sheets are read from it first, so that the back end
// checks them against the printer's paper. Gives the number of sheets spooled.
std::expected<std::size_t, PrintError> submit(std::span<const std::uint8_t> pdf,
                                              loom_print::Job job);

// The driver options of the named printer for the properties panel.
std::expected<std::vector<loom_print::PrinterOption>, PrintError> open_printer_preferences(
    std::string_view name);

}  // namespace folium_print::spool
