// Printers and jobs through libcups: the destinations, their paper and options, and jobs
// streamed to the spooler as PDF. Every connection carries a time-out, so a spooler that
// stops answering ends the call with the spooler's message instead of holding the thread.
// libcups, and the TLS, service-discovery and Kerberos libraries it needs, are loaded the
// first time a printer is asked for, not mapped at every start of the program.

#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "loom/print/print.hpp"

namespace loom_print {
namespace {

// The functions of libcups this back end calls, taken from the library once loaded.
#define LOOM_CUPS_FUNCTIONS(X) \
  X(httpConnect2)              \
  X(httpClose)                 \
  X(httpSetTimeout)            \
  X(cupsServer)                \
  X(ippPort)                   \
  X(cupsEncryption)            \
  X(cupsLastError)             \
  X(cupsLastErrorString)       \
  X(cupsGetDests2)             \
  X(cupsFreeDests)             \
  X(cupsGetNamedDest)          \
  X(cupsCopyDestInfo)          \
  X(cupsFreeDestInfo)          \
  X(cupsFindDestSupported)     \
  X(cupsFindDestDefault)       \
  X(cupsGetDestMediaCount)     \
  X(cupsGetDestMediaByIndex)   \
  X(cupsGetDestMediaDefault)   \
  X(cupsLocalizeDestOption)    \
  X(cupsAddOption)             \
  X(cupsFreeOptions)           \
  X(cupsCreateDestJob)         \
  X(cupsStartDestDocument)     \
  X(cupsWriteRequestData)      \
  X(cupsFinishDestDocument)    \
  X(cupsCancelDestJob)         \
  X(ippGetCount)               \
  X(ippGetString)              \
  X(ippGetInteger)             \
  X(ippGetName)                \
  X(ippGetValueTag)            \
  X(ippEnumString)

// One pointer for each listed function, typed from its declaration in the CUPS header, so a call
// through the table is checked like a direct one. `decltype` does not evaluate its operand, so
// this makes no link to the library. The `::` is needed because each member has the same name as
// its function.
struct Cups {
#define LOOM_CUPS_SLOT(name) decltype(&::name) name = nullptr;
  LOOM_CUPS_FUNCTIONS(LOOM_CUPS_SLOT)
#undef LOOM_CUPS_SLOT
};

std::optional<Cups> load_cups() {
  // RTLD_NOW resolves the library's symbols here, so a broken dependency fails the load and not
  // some later call. The handle stays open because the pointers in the table are valid only while
  // the library is mapped.
  void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return std::nullopt;
  Cups cups;
  // One missing function rejects the whole table: after the first null the `&&` skips the
  // remaining lookups. Callers can therefore use every pointer without testing it.
  bool complete = true;
#define LOOM_CUPS_TAKE(name) \
  complete = complete && (cups.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)));
  LOOM_CUPS_FUNCTIONS(LOOM_CUPS_TAKE)
#undef LOOM_CUPS_TAKE
  if (!complete) return std::nullopt;
  return cups;
}

// The loaded library, or null where it cannot be loaded (asked once for the process).
const Cups* loaded() {
  // A failed load is remembered as well, so a libcups installed while the program runs is not
  // found until the next start. The language makes this first initialization safe between threads.
  static const std::optional<Cups> cups = load_cups();
  return cups ? &*cups : nullptr;
}

// Only called once `loaded()` gave the library.
const Cups& lib() { return *loaded(); }

constexpr const char* NO_LIBRARY = "the printing library (libcups) could not be loaded";

// CUPS gives paper in hundredths of a millimetre, 2540 to the inch. An A4 width of 21000 becomes
// 21000 * 72 / 2540, about 595.28 points.
constexpr double POINTS_PER_HUNDREDTH_MM = 72.0 / 2540.0;
constexpr std::size_t CHUNK = 65536;

// The deleters reach libcups through `lib()`, which is sound because such a handle can only come
// from a library already loaded. `unique_ptr` does not call them for null.
struct HttpClose {
  void operator()(http_t* http) const { lib().httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
// For a single destination, as `cupsGetNamedDest` returns it. The array in `printers()` is one
// allocation, freed with its own count, and its elements must not be wrapped in this.
struct DestFree {
  void operator()(cups_dest_t* dest) const { lib().cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;
struct InfoFree {
  void operator()(cups_dinfo_t* info) const { lib().cupsFreeDestInfo(info); }
};
using Info = std::unique_ptr<cups_dinfo_t, InfoFree>;

// libcups' text for its last failure on this thread; empty when it has none.
std::string cups_text() {
  const char* text = lib().cupsLastErrorString();
  return text ? std::string(text) : std::string();
}

// Why the spooler could not be reached: the words, and the system's error number when they
// are the system's.
struct Unreached {
  std::string text;
  int code = 0;
};

// A connection to the spooler, or the reason there is none.
std::expected<Http, Unreached> connect() {
  // A successful call need not reset errno, so an old value left here could be reported as the
  // reason for this failure.
  errno = 0;
  // The server, port and encryption are those libcups is configured with. The time-out passed here
  // covers connecting only; requests made later get theirs from `httpSetTimeout`.
  http_t* http = lib().httpConnect2(lib().cupsServer(), lib().ippPort(), nullptr, AF_UNSPEC,
                                    lib().cupsEncryption(), 1, SPOOLER_TIMEOUT_MS, nullptr);
  if (!http) {
    // Saved at once, since later calls may change errno. The system's reason comes first, then
    // libcups' text, then "no answer"; only the first carries a number.
    const int saved = errno;
    if (saved != 0) return std::unexpected(Unreached{std::strerror(saved), saved});
    const std::string text = cups_text();
    return std::unexpected(Unreached{text.empty() ? std::string("no answer") : text});
  }
  // With no callback a time-out fails the request under way.
  lib().httpSetTimeout(http, SPOOLER_TIMEOUT_MS / 1000.0, nullptr, nullptr);
  return Http(http);
}

// Absent means the printer's details could not be read or do not mention sides; false means it
// listed its sides and none was two-sided. Comparing nine characters accepts both
// "two-sided-long-edge" and "two-sided-short-edge".
std::optional<bool> two_sided(http_t* http, cups_dest_t* dest) {
  Info info(lib().cupsCopyDestInfo(http, dest));
  if (!info) return std::nullopt;
  ipp_attribute_t* sides = lib().cupsFindDestSupported(http, dest, info.get(), CUPS_SIDES);
  if (!sides) return std::nullopt;
  for (int i = 0; i < lib().ippGetCount(sides); ++i) {
    const char* value = lib().ippGetString(sides, i, nullptr);
    if (value && std::strncmp(value, "two-sided", 9) == 0) return true;
  }
  return false;
}

// A size that cannot be read is skipped. If none can be, `sizes` stays empty, which `check_sheets`
// takes as a printer that reports no paper and so does not compare.
Media media_of(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
  Media media;
  const int count = lib().cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
  for (int i = 0; i < count; ++i) {
    cups_size_t size{};
    if (lib().cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
      media.sizes.emplace_back(size.width * POINTS_PER_HUNDREDTH_MM,
                               size.length * POINTS_PER_HUNDREDTH_MM);
  }
  // Custom sizes are announced among the media keywords as a range; finding its lower end,
  // "custom_min_", is enough to set the flag.
  if (ipp_attribute_t* supported = lib().cupsFindDestSupported(http, dest, info, CUPS_MEDIA))
    for (int i = 0; i < lib().ippGetCount(supported); ++i) {
      const char* value = lib().ippGetString(supported, i, nullptr);
      if (value && std::strncmp(value, "custom_min_", 11) == 0) media.custom = true;
    }
  // Without a default paper `default_size` stays absent, and `check_sheets` then refuses a
  // shrink-to-fit sheet that matches no listed size.
  cups_size_t fallback{};
  if (lib().cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &fallback))
    media.default_size = SheetSize{fallback.width * POINTS_PER_HUNDREDTH_MM,
                                   fallback.length * POINTS_PER_HUNDREDTH_MM};
  return media;
}

// A null name asks libcups for the default printer, so an empty name decides both the lookup and
// which error a failure gives.
std::expected<Dest, Error> destination(http_t* http, const std::string& name) {
  cups_dest_t* dest = lib().cupsGetNamedDest(http, name.empty() ? nullptr : name.c_str(), nullptr);
  if (dest) return Dest(dest);
  if (name.empty()) return std::unexpected(Error(Error::Kind::NoDefaultPrinter));
  return std::unexpected(Error(Error::Kind::PrinterUnavailable, name));
}

// The text of a value of an attribute: keywords and names as they are, enumerations and
// numbers in decimal.
std::string value_text(ipp_attribute_t* attr, int i) {
  switch (lib().ippGetValueTag(attr)) {
    case IPP_TAG_INTEGER:
    case IPP_TAG_ENUM: {
      const int v = lib().ippGetInteger(attr, i);
      // Print quality is the exception to decimal: 4 becomes "normal". Both attribute names are
      // tested because the choices and the default each pass through here, and the default must
      // read the same as its entry among the choices.
      if (std::strcmp(lib().ippGetName(attr), "print-quality-supported") == 0 ||
          std::strcmp(lib().ippGetName(attr), "print-quality-default") == 0)
        return lib().ippEnumString("print-quality", v);
      return std::to_string(v);
    }
    default: {
      const char* s = lib().ippGetString(attr, i, nullptr);
      return s ? std::string(s) : std::string();
    }
  }
}

}  // namespace

// There is no error to return, so a missing library, an unreachable spooler and a system without
// printers all give an empty list. Each printer listed costs a further query for its sides.
std::vector<Printer> printers() {
  if (!loaded()) return {};
  auto http = connect();
  if (!http) return {};
  cups_dest_t* dests = nullptr;
  const int count = lib().cupsGetDests2(http->get(), &dests);
  std::vector<Printer> out;
  for (int i = 0; i < count; ++i) {
    cups_dest_t* dest = &dests[i];
    // An instance is a saved set of options for a queue, not another printer; listing it would
    // repeat the name.
    if (dest->instance) continue;
    out.push_back({dest->name, dest->is_default != 0, two_sided(http->get(), dest)});
  }
  // The entries in `out` hold their own copies of the names, so the array can go now.
  lib().cupsFreeDests(count, dests);
  bool seen = false;
  for (Printer& p : out) {
    if (p.is_default && seen) p.is_default = false;
    seen = seen || p.is_default;
  }
  return out;
}

// Nothing is created at the spooler until the printer is found and the sheets pass. Once the job
// exists, a failure while sending the document cancels it, so that half a PDF is not left in the
// queue.
std::expected<std::size_t, Error> submit(const Job& job, std::span<const std::uint8_t> pdf) {
  if (!loaded())
    return std::unexpected(Error(Error::Kind::NoSpooler, NO_LIBRARY));
  auto http = connect();
  if (!http)
    return std::unexpected(Error(Error::Kind::NoSpooler, http.error().text, http.error().code));
  auto dest = destination(http->get(), job.printer);
  if (!dest) {
    // `destination` can only say that the printer was not found; libcups' last status shows
    // whether the spooler itself was unavailable.
    if (lib().cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
      return std::unexpected(Error(Error::Kind::NoSpooler, cups_text()));
    return std::unexpected(dest.error());
  }
  // Statuses up to IPP_STATUS_OK_CONFLICTING are successes, and their text would not explain a
  // refusal, so they give the plain JobRefused.
  const auto refused = [] {
    const std::string text = lib().cupsLastError() > IPP_STATUS_OK_CONFLICTING ? cups_text() : "";
    return text.empty() ? Error(Error::Kind::JobRefused) : Error(Error::Kind::SpoolerSaid, text);
  };
  Info info(lib().cupsCopyDestInfo(http->get(), dest->get()));
  if (!info) return std::unexpected(refused());
  if (auto checked =
          check_sheets(job.sheets, media_of(http->get(), dest->get(), info.get()), job.scaling);
      !checked)
    return std::unexpected(checked.error());

  // `cupsAddOption` may move the array and returns the new count, so both are carried through the
  // loop. A repeated name replaces the earlier value: driver settings come last in `job_options`,
  // so a "sides" among them overrides the job's duplex.
  cups_option_t* options = nullptr;
  int count = 0;
  for (const auto& [name, value] : job_options(job))
    count = lib().cupsAddOption(name.c_str(), value.c_str(), count, &options);
  int job_id = 0;
  const ipp_status_t created = lib().cupsCreateDestJob(http->get(), dest->get(), info.get(),
                                                       &job_id, job.title.c_str(), count, options);
  // A success without a job number is refused too, as sending and cancelling the document both
  // need it.
  if (created > IPP_STATUS_OK_CONFLICTING || job_id <= 0) {
    lib().cupsFreeOptions(count, options);
    return std::unexpected(refused());
  }
  // The options went with the job, so the document is given none. The final 1 marks it as the
  // job's last document.
  http_status_t status =
      lib().cupsStartDestDocument(http->get(), dest->get(), info.get(), job_id, job.title.c_str(),
                                  CUPS_FORMAT_PDF, 0, nullptr, 1);
  lib().cupsFreeOptions(count, options);
  // A PDF of 150000 bytes goes out as 65536, 65536 and 18928. The first status other than CONTINUE
  // ends the sending.
  for (std::size_t at = 0; status == HTTP_STATUS_CONTINUE && at < pdf.size(); at += CHUNK) {
    const std::size_t n = std::min(CHUNK, pdf.size() - at);
    status =
        lib().cupsWriteRequestData(http->get(), reinterpret_cast<const char*>(pdf.data() + at), n);
  }
  const ipp_status_t finished = lib().cupsFinishDestDocument(http->get(), dest->get(), info.get());
  if (status != HTTP_STATUS_CONTINUE || finished > IPP_STATUS_OK_CONFLICTING) {
    lib().cupsCancelDestJob(http->get(), dest->get(), job_id);
    return std::unexpected(refused());
  }
  // The count is the caller's own list of sheets; the PDF is not opened to confirm it.
  return job.sheets.size();
}

std::expected<std::vector<PrinterOption>, Error> open_printer_preferences(std::string_view name) {
  // An empty name has to stop here, because `destination` would take it as the default printer.
  if (name.empty() || name.find('"') != std::string_view::npos)
    return std::unexpected(Error(Error::Kind::NotAPrinterName));
  const auto failed = [](const std::string& why, int code = 0) {
    return Error(Error::Kind::NoPreferences, why, code);
  };
  if (!loaded()) return std::unexpected(failed(NO_LIBRARY));
  auto http = connect();
  if (!http) return std::unexpected(failed(http.error().text, http.error().code));
  auto dest = destination(http->get(), std::string(name));
  // The whole sentence becomes the reason, giving "the printer's preferences could not be opened:
  // the printer is not available: Office".
  if (!dest) return std::unexpected(failed(dest.error().message()));
  Info info(lib().cupsCopyDestInfo(http->get(), dest->get()));
  if (!info) return std::unexpected(failed(cups_text().empty() ? "no answer" : cups_text()));
  std::vector<PrinterOption> out;
  for (const char* option :
       {CUPS_PRINT_QUALITY, CUPS_MEDIA_SOURCE, CUPS_MEDIA_TYPE, "output-bin"}) {
    ipp_attribute_t* supported =
        lib().cupsFindDestSupported(http->get(), dest->get(), info.get(), option);
    // An option the printer does not report is left out of the panel, which is not an error.
    if (!supported) continue;
    PrinterOption o;
    o.name = option;
    const char* label = lib().cupsLocalizeDestOption(http->get(), dest->get(), info.get(), option);
    o.label = label ? label : option;
    for (int i = 0; i < lib().ippGetCount(supported); ++i)
      o.choices.push_back(value_text(supported, i));
    if (ipp_attribute_t* fallback =
            lib().cupsFindDestDefault(http->get(), dest->get(), info.get(), option))
      o.default_choice = value_text(fallback, 0);
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace loom_print
