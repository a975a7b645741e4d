#pragma once
// Values of the feature libraries that the session keeps with its documents or reads
// from them, as plain stand-ins while those libraries are not built: each holds only what
// the session reads (their errors and the values edits carry are in foreign.hpp). They live in the
// namespaces of the libraries that will own them, so that code written against them keeps its
// spelling.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/annot/edit.hpp"
#include "folium/annot/links.hpp"
#include "folium/annot/upkeep.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/cos/object.hpp"
#include "folium/engine/foreign.hpp"
#include "folium/engine/js_output.hpp"
#include "folium/forms/values.hpp"
#include "folium/render/inspect/doc_info.hpp"

namespace folium_edit {

enum class MarkKind : std::uint8_t { HeaderFooter, Watermark, Background };

}  // namespace folium_edit

namespace folium_edit::added {

// A text box or picture this program added, found by its marked content.
struct Added {
  std::size_t page = 0;
  std::size_t number = 0;
  bool picture = false;
  std::array<double, 4> rect{0, 0, 0, 0};
  friend bool operator==(const Added&, const Added&) = default;
};

struct Markers {
  std::vector<MarkKind> marks;
  std::vector<Added> added;
};

}  // namespace folium_edit::added


namespace folium_sign::x509 {

struct Certificate {
  std::vector<std::uint8_t> der;
  friend bool operator==(const Certificate&, const Certificate&) = default;
};

}  // namespace folium_sign::x509

namespace folium_sign::pdf {

struct TrustStore {
  std::vector<x509::Certificate> certificates;
};

// Digests of signed byte ranges; shared with the threads that validate signatures.
struct DigestCache {
  std::mutex mutex;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::uint8_t>> digests;
};

struct SignatureInfo {
  std::string field;
  bool has_signature = false;  // false for an empty signature field
};

// Who signs: the identity and key of the signing library.
struct Signer {
  std::string name;
};

struct SignOptions {
  std::optional<std::string> date;  // filled with the signing date when absent
  std::optional<std::string> reason;
};

}  // namespace folium_sign::pdf

namespace folium_xfa {

struct XfaError {
  std::string text;
  std::string message() const { return text; }
};

// The layout report of an XFA form: its warnings and the role of each page.
struct Report {
  std::vector<std::string> warnings;
  std::vector<std::string> page_roles;
};

}  // namespace folium_xfa

namespace folium_xfa::model {

// The script template of an XFA form, as far as the session asks about it.
struct Template {
  std::vector<std::string> top_level_scripts;
  bool node_scripts = false;  // a script found by walking the template's nodes
};

}  // namespace folium_xfa::model

namespace folium_engine::xfa {

// The changes an XFA script run made, in words.
struct Changes {
  std::vector<std::string> items;
  bool empty() const { return items.empty(); }
  std::string describe() const {
    std::string out;
    for (const auto& item : items) {
      if (!out.empty()) out += ", ";
      out += item;
    }
    return out;
  }
};

// The outcome of the form's opening scripts: the changes, or the error text that
// stopped them, and whether a script was abandoned for running too long.
struct ScriptRun {
  std::optional<Changes> changes;
  std::optional<std::string> error;
  bool timed_out = false;
};

}  // namespace folium_engine::xfa
