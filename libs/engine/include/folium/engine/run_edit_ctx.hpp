#pragma once
// What one application of an edit shares between its steps: the script output, the
// fields a page import renamed, the script runners, the edit's date and the seed from
// which annotation names and random bytes are drawn. Also the names of the XFA scripting
// the edit goes through.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/engine/dates.hpp"
#include "folium/engine/js_output.hpp"
#include "folium/engine/js_runner.hpp"
#include "folium/render/text/page_text.hpp"
#include "folium/redact/redact.hpp"
#include "folium/xfa/xfa.hpp"

namespace folium_engine::xfa {

// The XFA scripting of one edit: what the scripts see of the session, and the events,
// outcomes and interface the edit's reactions go through (`RunnerReactions` gives it over
// the session's runner).
using Event = folium_xfa::script::Event;
using Outcome = folium_xfa::script::Outcome;
using Skip = folium_xfa::script::Skip;
using RunError = folium_xfa::script::RunError;
using RunResult = folium_xfa::script::RunResult;
using Reactor = folium_xfa::script::Runner;

}  // namespace folium_engine::xfa

namespace folium_engine {

using Store = folium_cos::document::Document;
using Buffer = folium_cos::bytes::Buffer;

// The context of one applied edit.
struct EditCtx {
  js::JsOutput output;
  std::vector<std::pair<std::string, std::string>> renamed;  // (old name, new name)
  std::optional<js::JsRunner> js;
  std::optional<std::string> date;  // PDF date of the edit's time, UTC
  std::shared_ptr<const folium_xfa::model::Template> template_;
  std::size_t page_count = 0;
  dates::Day today;
  std::uint64_t seed = 0;
  std::uint64_t counter = 0;
  std::optional<folium_cos::object::ObjRef> xfa_state;
  bool ran_too_long = false;
  // A dynamic form's layout after the edit is left to the caller (`Session::relayout_later`);
  // `layout_owed` says the edit changed what the form lays out.
  bool layout_later = false;
  bool layout_owed = false;
  // A page's text as the text layer reads it (none when it has none), and a point of the
  // displayed page in user space (none past the last page): for the edits that name what a
  // page says and where (the bookmarks made from headings). Empty outside a session's edit.
  std::function<folium_render::text::SharedPageText(std::size_t page)> page_text;
  std::function<std::optional<std::pair<float, float>>(std::size_t page, float x, float y)> to_user;
  // What applying redaction marks did, for the document to tell.
  std::optional<folium_redact::Tally> redaction;
  // The random source `entropy` draws from; empty: the operating system's.
  std::function<std::optional<std::array<std::uint8_t, 32>>()> random;

  // A fresh unique name in the form of a version-4 UUID, and the edit's date.
  folium_annot::Meta meta();
  // 32 bytes from the operating system's random source; nothing when it has none.
  std::optional<std::array<std::uint8_t, 32>> entropy();
};

// The seed of an edit: document id, change generation, the time in seconds (when known)
// and the sub-second part of the system clock in nanoseconds (when it reads 1970 or later).
std::uint64_t edit_seed(std::uint64_t doc_id, std::uint64_t generation,
                        std::optional<std::int64_t> seconds, std::optional<std::uint64_t> nanos);

}  // namespace folium_engine
