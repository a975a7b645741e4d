#pragma once
// The live form handed to the XFA script session: the form tree of the XFA library
// converted into the session's node records.

#include "folium/js/xfa_host.hpp"
#include "folium/xfa/form_tree.hpp"

namespace folium_engine::xfa {

// A field-by-field copy of `node` and its whole subtree; the kind is carried over by name
// (the two trees number their kinds differently), an absent kind stays absent.
folium_js::xfa::XfaNode to_js(const folium_xfa::script::FormNode& node);

}  // namespace folium_engine::xfa
