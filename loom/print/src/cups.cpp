// Printers and jobs through libcups: the destinations, their paper and options, and jobs
// streamed to the spooler as PDF. Every connection carries a time-out, so a spooler that
// stops answering ends the call with the spooler's message instead of holding the thread.

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "loom/print/print.hpp"

namespace loom_print {
namespace {

constexpr double POINTS_PER_HUNDREDTH_MM = 72.0 / 2540.0;
constexpr std::size_t CHUNK = 65536;

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
struct DestFree {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;
struct InfoFree {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using Info = std::unique_ptr<cups_dinfo_t, InfoFree>;

// libcups' text for its last failure on this thread; empty when it has none.
std::string cups_text() {
  const char* text = cupsLastErrorString();
  return text ? std::string(text) : std::string();
}

// A connection to the spooler, or the reason there is none.
std::expected<Http, std::string> connect() {
  errno = 0;
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              SPOOLER_TIMEOUT_MS, nullptr);
  if (!http) {
    const int saved = errno;
    if (saved != 0) return std::unexpected(std::string(std::strerror(saved)));
    const std::string text = cups_text();
    return std::unexpected(text.empty() ? std::string("no answer") : text);
  }
  // With no callback a time-out fails the request under way.
  httpSetTimeout(http, SPOOLER_TIMEOUT_MS / 1000.0, nullptr, nullptr);
  return Http(http);
}

std::optional<bool> two_sided(http_t* http, cups_dest_t* dest) {
  Info info(cupsCopyDestInfo(http, dest));
  if (!info) return std::nullopt;
  ipp_attribute_t* sides = cupsFindDestSupported(http, dest, info.get(), CUPS_SIDES);
  if (!sides) return std::nullopt;
  for (int i = 0; i < ippGetCount(sides); ++i) {
    const char* value = ippGetString(sides, i, nullptr);
    if (value && std::strncmp(value, "two-sided", 9) == 0) return true;
  }
  return false;
}

Media media_of(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
  Media media;
  const int count = cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
  for (int i = 0; i < count; ++i) {
    cups_size_t size{};
    if (cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
      media.sizes.emplace_back(size.width * POINTS_PER_HUNDREDTH_MM,
                               size.length * POINTS_PER_HUNDREDTH_MM);
  }
  if (ipp_attribute_t* supported = cupsFindDestSupported(http, dest, info, CUPS_MEDIA))
    for (int i = 0; i < ippGetCount(supported); ++i) {
      const char* value = ippGetString(supported, i, nullptr);
      if (value && std::strncmp(value, "custom_min_", 11) == 0) media.custom = true;
    }
  cups_size_t fallback{};
  if (cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &fallback))
    media.default_size = SheetSize{fallback.width * POINTS_PER_HUNDREDTH_MM,
                                   fallback.length * POINTS_PER_HUNDREDTH_MM};
  return media;
}

std::expected<Dest, Error> destination(http_t* http, const std::string& name) {
  cups_dest_t* dest = cupsGetNamedDest(http, name.empty() ? nullptr : name.c_str(), nullptr);
  if (dest) return Dest(dest);
  if (name.empty()) return std::unexpected(Error::refused("there is no default printer"));
  return std::unexpected(Error::refused("the printer is not available: " + name));
}

// The text of a value of an attribute: keywords and names as they are, enumerations and
// numbers in decimal.
std::string value_text(ipp_attribute_t* attr, int i) {
  switch (ippGetValueTag(attr)) {
    case IPP_TAG_INTEGER:
    case IPP_TAG_ENUM: {
      const int v = ippGetInteger(attr, i);
      if (std::strcmp(ippGetName(attr), "print-quality-supported") == 0 ||
          std::strcmp(ippGetName(attr), "print-quality-default") == 0)
        return ippEnumString("print-quality", v);
      return std::to_string(v);
    }
    default: {
      const char* s = ippGetString(attr, i, nullptr);
      return s ? std::string(s) : std::string();
    }
  }
}

}  // namespace

std::vector<Printer> printers() {
  auto http = connect();
  if (!http) return {};
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http->get(), &dests);
  std::vector<Printer> out;
  for (int i = 0; i < count; ++i) {
    cups_dest_t* dest = &dests[i];
    if (dest->instance) continue;
    out.push_back({dest->name, dest->is_default != 0, two_sided(http->get(), dest)});
  }
  cupsFreeDests(count, dests);
  bool seen = false;
  for (Printer& p : out) {
    if (p.is_default && seen) p.is_default = false;
    seen = seen || p.is_default;
  }
  return out;
}

std::expected<std::string, Error> submit(const Job& job, std::span<const std::uint8_t> pdf) {
  auto http = connect();
  if (!http)
    return std::unexpected(Error::refused("the print spooler is not available: " + http.error()));
  auto dest = destination(http->get(), job.printer);
  if (!dest) {
    if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
      return std::unexpected(Error::refused("the print spooler is not available: " + cups_text()));
    return std::unexpected(dest.error());
  }
  const auto refused = [] {
    const std::string text = cupsLastError() > IPP_STATUS_OK_CONFLICTING ? cups_text() : "";
    return Error::refused(text.empty() ? "the print job was refused" : text);
  };
  Info info(cupsCopyDestInfo(http->get(), dest->get()));
  if (!info) return std::unexpected(refused());
  if (auto checked =
          check_sheets(job.sheets, media_of(http->get(), dest->get(), info.get()), job.scaling);
      !checked)
    return std::unexpected(checked.error());

  cups_option_t* options = nullptr;
  int count = 0;
  for (const auto& [name, value] : job_options(job))
    count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
  int job_id = 0;
  const ipp_status_t created = cupsCreateDestJob(http->get(), dest->get(), info.get(), &job_id,
                                                 job.title.c_str(), count, options);
  if (created > IPP_STATUS_OK_CONFLICTING || job_id <= 0) {
    cupsFreeOptions(count, options);
    return std::unexpected(refused());
  }
  http_status_t status = cupsStartDestDocument(http->get(), dest->get(), info.get(), job_id,
                                               job.title.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1);
  cupsFreeOptions(count, options);
  for (std::size_t at = 0; status == HTTP_STATUS_CONTINUE && at < pdf.size(); at += CHUNK) {
    const std::size_t n = std::min(CHUNK, pdf.size() - at);
    status = cupsWriteRequestData(http->get(), reinterpret_cast<const char*>(pdf.data() + at), n);
  }
  const ipp_status_t finished = cupsFinishDestDocument(http->get(), dest->get(), info.get());
  if (status != HTTP_STATUS_CONTINUE || finished > IPP_STATUS_OK_CONFLICTING) {
    cupsCancelDestJob(http->get(), dest->get(), job_id);
    return std::unexpected(refused());
  }
  return "spooled " + std::to_string(job.sheets.size()) + " sheet(s)";
}

std::expected<std::vector<PrinterOption>, Error> open_printer_preferences(std::string_view name) {
  if (name.empty() || name.find('"') != std::string_view::npos)
    return std::unexpected(Error::refused("not a printer name"));
  const auto failed = [](const std::string& why) {
    return Error::refused("the printer's preferences could not be opened: " + why);
  };
  auto http = connect();
  if (!http) return std::unexpected(failed(http.error()));
  auto dest = destination(http->get(), std::string(name));
  if (!dest) return std::unexpected(failed(dest.error().message()));
  Info info(cupsCopyDestInfo(http->get(), dest->get()));
  if (!info) return std::unexpected(failed(cups_text().empty() ? "no answer" : cups_text()));
  std::vector<PrinterOption> out;
  for (const char* option :
       {CUPS_PRINT_QUALITY, CUPS_MEDIA_SOURCE, CUPS_MEDIA_TYPE, "output-bin"}) {
    ipp_attribute_t* supported =
        cupsFindDestSupported(http->get(), dest->get(), info.get(), option);
    if (!supported) continue;
    PrinterOption o;
    o.name = option;
    const char* label = cupsLocalizeDestOption(http->get(), dest->get(), info.get(), option);
    o.label = label ? label : option;
    for (int i = 0; i < ippGetCount(supported); ++i) o.choices.push_back(value_text(supported, i));
    if (ipp_attribute_t* fallback =
            cupsFindDestDefault(http->get(), dest->get(), info.get(), option))
      o.default_choice = value_text(fallback, 0);
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace loom_print
