#pragma once
// One stamp the user made, as the stamp tools place it and the settings keep it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "folium/cos/bytes.hpp"

namespace folium_ui::stamps_ui {

// One user-made stamp. `file` is the source's file name without folders, `page` the
// source page of a PDF, `data` the source file's bytes, shared and never copied.
struct CustomStamp {
  std::string category, name, file;
  std::uint64_t page = 0;
  folium_cos::bytes::Buffer data;
  std::size_t size() const { return data ? data->size() : 0; }
  friend bool operator==(const CustomStamp& a, const CustomStamp& b);
};

}  // namespace folium_ui::stamps_ui
