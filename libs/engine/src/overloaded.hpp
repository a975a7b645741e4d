#pragma once
// The lambdas given, as one overloaded visitor for std::visit.

namespace folium_engine {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace folium_engine
