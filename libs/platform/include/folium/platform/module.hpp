#pragma once
// Parts of the program built as modules and loaded when first needed rather than linked:
// a library linked into the program is mapped and relocated at every start, with every
// library it needs, before the first line of the program runs.

#include <string>
#include <string_view>
#include <vector>

namespace folium_platform::modules {

// Where module `file_name` is looked for, in order: the installed program's module folder
// (the same path from the executable's directory wherever the tree is installed), then
// `built_path`, the module of the build tree the program was built in. Both are fixed:
// nothing a document or the environment says can point the program at another module.
std::vector<std::string> candidates(std::string_view file_name, std::string_view built_path);

// Opens the first candidate (RTLD_NOW | RTLD_LOCAL, never closed) that has `symbol` and
// for which `enter`, given that symbol's address, gives the module's entry (null for a
// stale module, whose candidate is closed again), and gives that entry; null when none does.
const void* load(std::string_view file_name, std::string_view built_path, const char* symbol,
                 const void* (*enter)(void* address));

}  // namespace folium_platform::modules
