#pragma once
// Helpers the layout's sources share: style and paragraph sources of captions, the plain
// text of a value, and the one-line refusals of the caps.

#include <string>

#include "folium/xfa/layout.hpp"

namespace folium_xfa::layout {

TextStyle style_of(const Style& s);
Style caption_font(const model::Caption& c, const Ctx& ctx);
text::ParaSettings caption_para(const model::Caption& c, const Ctx& ctx);
std::string value_text(const model::Value& v);

inline bool shown(model::Presence p) {
  return p == model::Presence::Visible || p == model::Presence::Invisible;
}
// For each node of the list, the number of earlier nodes with the same name (0 for an
// unnamed node), counted in one pass so that long lists of one name stay linear.
std::vector<std::size_t> same_name_indices(const std::vector<model::Node>& nodes);

inline XfaError refusal(XfaReasonKind kind) { return XfaError::refused(XfaReason::of(kind)); }

}  // namespace folium_xfa::layout
