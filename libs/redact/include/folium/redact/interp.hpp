#pragma once
// The content-stream rewriter that redaction runs over a page: it follows the graphics and
// text state closely enough to know where each character, path, image and form lands on
// the page, and takes out what lies under the marks while everything else keeps its exact
// place. The same walk counts instead of rewriting (to verify a redaction), and removes or
// counts content hidden by optional-content layers or drawn outside the crop box.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/content/matrix.hpp"
#include "folium/content/walk.hpp"
#include "folium/cos/document.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/redact/redact.hpp"

namespace folium_redact {

using folium_content::Rect;
using folium_cos::object::ObjRef;

namespace interp {

using folium_content::Matrix;
using folium_content::Op;
using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using Metrics = folium_fonts::pdf::Metrics;

// The most bytes a content stream or form may decode to.
inline constexpr std::size_t kDecodeLimit = 1073741824;
// Form XObjects entered below one page at most: the content walk's one limit.
inline constexpr std::uint64_t kFormDepth = folium_content::walk::MAX_FORM_DEPTH;
// Form XObjects one page's walk enters at most, counting every entry: forms that draw
// other forms many times over would otherwise multiply the work level by level.
inline constexpr std::uint64_t kFormEntries = 10000;

// What one page's walk shares down into its forms; built by the caller for one page.
struct Scope {
  Scope(std::span<const Rect> page_marks, Tally& counters) : marks(page_marks), tally(counters) {}

  // Set only when looking for hidden content: characters outside it count as hidden.
  std::optional<Rect> crop;
  // Optional-content groups that are hidden (hidden-content walks only).
  std::vector<ObjRef> hidden;
  // XObject names already issued on this page.
  std::vector<std::string> names;
  // The same names, to look them up in constant time.
  std::unordered_set<std::string> issued;
  std::span<const Rect> marks;
  Tally& tally;
  // Font metrics of the content level being walked, by resource name.
  std::unordered_map<std::string, std::shared_ptr<const Metrics>> fonts;
  std::uint64_t hidden_removed = 0;
  std::uint64_t depth = 0;
  // Form entries this page's walk may still make; past them a form that would be entered
  // is handled as one nested too deep.
  std::uint64_t form_budget = kFormEntries;
  bool count_only = false;

  // Whether an optional-content property (a group reference or a membership dictionary)
  // is hidden by `hidden`: a membership is hidden when it has members and all are hidden.
  static bool layer_hidden(const std::vector<ObjRef>& hidden, const Document& doc,
                           const Object& property);
  // Whether `box` lies inside one mark grown by 0.01 on every side.
  static bool covered(std::span<const Rect> marks, const Rect& box);
};

// One character code of a shown string.
struct Glyph {
  std::size_t start = 0;
  std::size_t end = 0;
  // Text-space displacement before horizontal scaling.
  double advance = 0;
  bool covered = false;
};

// A form XObject copied and rewritten below the walked level, with the marked-content
// identifiers of its old content that changed and that no longer paint.
struct FormCopy {
  ObjRef old_form;
  ObjRef new_form;
  std::set<std::int64_t> changed;
  std::set<std::int64_t> emptied;
  friend bool operator==(const FormCopy&, const FormCopy&) = default;
};

// What one walk of a content level gives.
struct Output {
  // One per input stream: none when unchanged, else the new content.
  std::vector<std::optional<std::vector<std::uint8_t>>> streams;
  // XObjects to add to the walked level's resources (already in the document).
  std::vector<std::pair<std::string, ObjRef>> new_xobjects;
  // Names whose Do was removed or replaced at this level.
  std::vector<std::string> dropped_xobjects;
  std::vector<FormCopy> forms;
  // When counting: covered characters and inline images meeting a mark.
  std::uint64_t found = 0;
  // Vertical-writing text was shown on a page with marks.
  bool vertical = false;
};

// Walks the decoded content streams of one level (a page's, or a form's one stream) with
// `resources` in effect and `matrix` as the initial transformation. Never fails: anything
// unusual stays as it was or is removed, and the counters say what happened.
Output process(Document& doc, Scope& scope,
               const std::vector<std::vector<std::uint8_t>>& streams, const Dict& resources,
               const Matrix& matrix);

// The entry `key` of `dict` resolved: a dictionary (copied) or a stream's dictionary;
// empty otherwise.
Dict res_dict(const Document& doc, const Dict& dict, std::string_view key);

// The clip that keeps painting out of every mark strictly overlapping `box`, in the user
// space of `matrix`; none when the matrix cannot be inverted.
std::optional<std::vector<Op>> clip_out(std::span<const Rect> marks, const Matrix& matrix,
                                        const Rect& box);

// A new XObject name "FLRedacted" + n, unused in `xobjects` and on this page.
std::string fresh_name(Scope& scope, const Dict& xobjects);

// Removes from `xobjects` the listed names that no Do of `streams` uses any more.
void prune(Dict& xobjects, const std::vector<std::string>& names,
           const std::vector<std::vector<std::uint8_t>>& streams);

// A number as the rewriter writes it: an integer when integral and below 10^15 in
// magnitude, else rounded to four decimals.
Object number(double value);

}  // namespace interp
}  // namespace folium_redact
