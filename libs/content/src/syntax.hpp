#pragma once
// Byte classes of PDF syntax for the content reader and writer: the object layer's own,
// so that content tokens split exactly where object tokens do.

#include "folium/cos/syntax.hpp"

namespace folium_content::detail {

using folium_cos::syntax::is_delimiter;
using folium_cos::syntax::is_regular;
using folium_cos::syntax::is_white;

}  // namespace folium_content::detail
