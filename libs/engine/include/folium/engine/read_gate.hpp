#pragma once
// The gate the page reads of an open ask before they run: which read it is and what it is
// told. Only names: the session's fault entries hold a gate without the readers' headers.

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace folium_render {
class OpenError;
}

namespace folium_engine {

// The reads the gate is asked about.
enum class ReadKind {
  Summary,         // the summary of the bytes, in full
  ReinspectPages,  // the summary with only some pages' geometry read again
  Links,           // the links of the store's pages
  Signatures,      // the signatures and their verdicts
  Fonts,           // the font list a summary left for later, as it begins
  Parts,           // the comments, links and attachments a summary left for later, as it begins
};

// What the gate is told of a read: which it is, the password it reads with, and the stop
// of the reading it begins (a later reading's; none for the others). A later reading asks
// again as it ends, saying whether it gave its value; what the gate answers then is unused.
struct ReadAsk {
  ReadKind kind = ReadKind::Summary;
  std::optional<std::string> password;
  std::stop_token stop;
  bool ended = false;
  bool gave = false;
};

// Gives an error to fail the read with, or nothing to let it go ahead.
using ReadGate = std::function<std::optional<folium_render::OpenError>(const ReadAsk&)>;

}  // namespace folium_engine
