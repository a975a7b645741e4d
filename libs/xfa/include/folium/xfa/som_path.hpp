#pragma once
// SOM paths of form nodes: a node's path is its ancestors' named steps and its own, each
// written as the name and its index among the earlier siblings of that name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace folium_xfa::script {

// The path of a child of the node at `parent`: "parent.name[index]", "name[index]" below
// an empty parent, and the parent's own path for a child without a name (an unnamed node
// adds no step).
std::string child_som(std::string_view parent, std::optional<std::string_view> name,
                      std::size_t index);

}  // namespace folium_xfa::script
