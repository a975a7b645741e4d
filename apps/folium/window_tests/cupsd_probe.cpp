// Runs the print tests' private spooler for a window script: prints "socket<TAB>output" (or
// "none<TAB>why") on a line, then answers each "wait N" on its input with "ok" or "failed"
// once N jobs are completed (or not), and stops the spooler when its input ends.

#include <iostream>
#include <string>

#include "folium/testing/cupsd.hpp"

int main() {
  folium_testing::PrivateCupsd cupsd;
  if (!cupsd.running()) {
    std::cout << "none\t" << cupsd.why_not() << std::endl;
    return 0;
  }
  std::cout << cupsd.socket() << '\t' << cupsd.output().string() << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.starts_with("wait ")) {
      const bool done = cupsd.wait_completed(std::stoul(line.substr(5)));
      std::cout << (done ? "ok" : "failed") << std::endl;
      if (!done) std::cerr << cupsd.log() << std::endl;
    }
  }
  return 0;
}
