#pragma once
// The page-tree objects the walks keep for the files walked last hold those files' bytes.
// A file whose documents are all gone is let go of at the next walk; a window whose last
// document closed walks nothing, so the close asks for it.

namespace folium_model {

// Lets go of the page-tree objects and walks kept for files that no document holds any
// more. Cheap; safe on any thread.
void drop_unheld_trees();

}  // namespace folium_model
