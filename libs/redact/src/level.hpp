#pragma once
// One walk of a content level: the state the rewriter keeps between operations, shared by
// its text, path and XObject rules.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "folium/content/walk.hpp"
#include "folium/redact/interp.hpp"

namespace folium_redact::interp {

// Strict overlap: a shared area of positive width and height (a NaN bound gives way).
bool overlaps(const Rect& a, const Rect& b);
// Some mark overlaps `box` strictly.
bool meets_any(std::span<const Rect> marks, const Rect& box);
bool is_number(const Object& o);

// The walk's state machine follows the graphics and text state; the level supplies its
// fonts from the page's cache.
class Level : private folium_content::walk::FontSource {
 public:
  Level(Document& doc, Scope& scope, const Dict& resources, const Matrix& matrix);

  Output run(const std::vector<std::vector<std::uint8_t>>& streams);

  // For the rules: the operation's output and the walk's state.
  void keep(Op op) { out_ops_->push_back(std::move(op)); }
  void mark_changed() { changed_[stream_] = true; }

  Document& doc_;
  Scope& scope_;
  const Dict& resources_;
  Output out_;
  std::shared_ptr<const Metrics> fallback_;
  folium_content::walk::Machine machine_;
  // The graphics state in force (the machine's).
  folium_content::walk::State& gs_;

 private:
  std::shared_ptr<const folium_content::walk::Font> font(
      std::string_view name, const Dict& font, std::optional<ObjRef> ref) override;
  std::shared_ptr<const folium_content::walk::Font> fallback() override;
  void dispatch(const Op& op);
  void show_text(const Op& op, folium_content::walk::Operator o);
  // Path construction, painting and shadings; false for any other operator.
  bool path_op(const Op& op, folium_content::walk::Operator o);
  void paint(const Op& op, folium_content::walk::Operator o);
  void flush_path();
  void inline_image(const Op& op);
  // The inline image of `op` as a stream, its keys written out in full.
  folium_cos::object::Stream inline_stream(const Op& op) const;
  bool inline_clean(const Op& op) const;
  std::optional<Op> cleared_inline(const Op& op);
  void xobject(const Op& op);
  void image_xobject(const Op& op, std::string_view name, const folium_cos::object::Stream& s);
  void form_xobject(const Op& op, std::string_view name, ObjRef ref,
                    const folium_cos::object::Stream& s);
  void drop_xobject(std::string_view name);
  // Draws `added` where the XObject `name` was: under a fresh name among the resources, the
  // old name dropped.
  void replace_xobject(std::string_view name, ObjRef added);
  std::vector<Op> hidden_prepass(std::vector<Op> ops);

  Dict xobjects_;
  std::shared_ptr<const folium_content::walk::Font> fallback_font_;
  // The walk's fonts of this level by resource name, over the page's metrics cache.
  std::unordered_map<std::string, std::shared_ptr<const folium_content::walk::Font>> walk_fonts_;
  std::vector<bool> changed_;
  std::size_t stream_ = 0;
  std::vector<Op>* out_ops_ = nullptr;
  // The path being built since the last painting or flush.
  std::vector<Op> pending_;
  Rect box_;
  bool has_points_ = false;
  bool clip_ = false;
};

}  // namespace folium_redact::interp
