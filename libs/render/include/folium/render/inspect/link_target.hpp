#pragma once
// Where a link leads: a page of this document, an address, another PDF file, a change
// of layer visibility, or an action the program does not carry out itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "folium/render/inspect/dest_view.hpp"
#include "folium/render/structure/object.hpp"

namespace folium_render::inspect {

enum class LayerSwitch : std::uint8_t { On = 0, Off = 1, Toggle = 2 };

// One step of a SetOCGState action: a switch applied to an optional-content group.
struct LayerChange {
  LayerSwitch switch_to = LayerSwitch::On;
  structure::ObjId group;
  friend bool operator==(const LayerChange&, const LayerChange&) = default;
};

// The destination of a GoToR action inside the other file.
struct RemoteDestination {
  struct Unspecified {
    friend bool operator==(const Unspecified&, const Unspecified&) = default;
  };
  // A 0-based page number of the other file (checked against nothing).
  struct Page {
    DestView view;
    std::size_t page = 0;
    friend bool operator==(const Page&, const Page&) = default;
  };
  // A named destination of 1 to 1024 bytes.
  struct Named {
    std::string name;
    friend bool operator==(const Named&, const Named&) = default;
  };
  using Value = std::variant<Unspecified, Page, Named>;
  Value value;
  friend bool operator==(const RemoteDestination&, const RemoteDestination&) = default;
};

struct LinkTarget {
  struct Page {
    std::size_t page = 0;  // 0-based page index of this document
    DestView view;
    friend bool operator==(const Page&, const Page&) = default;
  };
  struct Uri {
    std::string address;
    friend bool operator==(const Uri&, const Uri&) = default;
  };
  struct Layers {
    std::vector<LayerChange> changes;
    bool preserve_rb = true;
    friend bool operator==(const Layers&, const Layers&) = default;
  };
  struct Remote {
    std::string file;
    RemoteDestination dest;
    std::optional<bool> new_window;
    friend bool operator==(const Remote&, const Remote&) = default;
  };
  // Any other action, by its /S name ("GoToR" for a GoToR action that cannot be read).
  struct Action {
    std::string kind;
    friend bool operator==(const Action&, const Action&) = default;
  };
  using Value = std::variant<Page, Uri, Layers, Remote, Action>;
  Value value;
  friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
};

}  // namespace folium_render::inspect
