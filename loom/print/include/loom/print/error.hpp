#pragma once
// The one error of the print back end: a kind and the one value it quotes (a printer's
// name, the spooler's own words, why something could not be reached). Each kind's English
// template is written once, in `TEMPLATES`; `message()` fills its slot. The toolkit knows
// nothing of the application, so the error is its own type and not a product library's.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace loom_print {

class Error {
 public:
  enum class Kind : std::uint8_t {
    NoSpooler,           // {reason}: the spooler (or libcups itself) cannot be reached
    NoDefaultPrinter,    // a job for the default printer, and the system names none
    PrinterUnavailable,  // {printer}: no such printer, or it is gone
    JobRefused,          // the spooler refused the job and said nothing of why
    SpoolerSaid,         // {text}: the spooler refused and said why, in its own words
    NotAPrinterName,     // a name no printer can have (empty, or with a quote)
    NoPreferences,       // {reason}: the printer's preferences could not be read
    BadSheetSize,        // a sheet of no size, or past what a spooler takes
    NoShrinkPaper,       // shrink-to-fit asked of a printer with no default paper
    NoMatchingPaper,     // a sheet the printer has no paper for
  };

  // A kind's English sentence; `slot` names the one "{…}" it holds, empty when none.
  struct Template {
    Kind kind;
    std::string_view slot;
    std::string_view english;
  };
  static constexpr std::array<Template, 10> TEMPLATES{{
      {Kind::NoSpooler, "reason", "the print spooler is not available: {reason}"},
      {Kind::NoDefaultPrinter, "", "there is no default printer"},
      {Kind::PrinterUnavailable, "printer", "the printer is not available: {printer}"},
      {Kind::JobRefused, "", "the print job was refused"},
      {Kind::SpoolerSaid, "text", "{text}"},
      {Kind::NotAPrinterName, "", "not a printer name"},
      {Kind::NoPreferences, "reason", "the printer's preferences could not be opened: {reason}"},
      {Kind::BadSheetSize, "", "the PDF sheet dimensions are invalid or exceed 128 inches"},
      {Kind::NoShrinkPaper, "", "the printer has no default paper for shrink-to-fit"},
      {Kind::NoMatchingPaper, "",
       "the printer cannot use the PDF sheet size; select matching paper and try again"},
  }};

  // `code` is the system's error number when the value is the system's words for it (why
  // the spooler could not be reached), so that the reason can be said in another language.
  explicit Error(Kind kind, std::string argument = {}, int code = 0)
      : kind_(kind), argument_(std::move(argument)), code_(code) {}

  Kind kind() const { return kind_; }
  // The value the kind's slot quotes; empty for a kind without one.
  const std::string& argument() const { return argument_; }
  // The system's error number behind the value; 0 when the value is not the system's.
  int code() const { return code_; }

  // The kind's row of `TEMPLATES`.
  static constexpr const Template& template_of(Kind kind) {
    for (const Template& t : TEMPLATES)
      if (t.kind == kind) return t;
    return TEMPLATES[0];
  }

  // The English sentence, its slot filled with the argument as it is.
  std::string message() const {
    const Template& t = template_of(kind_);
    std::string out(t.english);
    if (t.slot.empty()) return out;
    const std::string hole = "{" + std::string(t.slot) + "}";
    if (const auto at = out.find(hole); at != std::string::npos) out.replace(at, hole.size(), argument_);
    return out;
  }

  friend bool operator==(const Error&, const Error&) = default;

 private:
  Kind kind_;
  std::string argument_;
  int code_ = 0;
};

}  // namespace loom_print
