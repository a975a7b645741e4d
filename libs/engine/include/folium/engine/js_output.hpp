#pragma once
// The output of script runs on its way to the user interface: what scripts showed,
// printed and asked for, and the errors of failed runs. Each open document gathers one.

#include <iterator>
#include <string>
#include <vector>

#include "folium/js/records.hpp"

namespace folium_engine::js {

struct JsOutput {
  std::vector<std::string> messages;         // alerts, in the order shown
  std::vector<std::string> console;          // console lines
  std::vector<folium_js::Request> requests;  // what scripts asked the application to do
  std::vector<std::string> errors;           // errors and notes, shown to the user as errors

  bool empty() const {
    return messages.empty() && console.empty() && requests.empty() && errors.empty();
  }
  // Moves every entry of `other` to the end of the same list here, in order.
  void append(JsOutput other) {
    move_to(messages, other.messages);
    move_to(console, other.console);
    move_to(requests, other.requests);
    move_to(errors, other.errors);
  }

 private:
  template <class T>
  static void move_to(std::vector<T>& to, std::vector<T>& from) {
    to.reserve(to.size() + from.size());
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  }
};

}  // namespace folium_engine::js
