/*
 * Names threads for the system and keeps the same shortened name per thread for thread_name, which
 * is empty on threads that never called set_thread_name.
 */
#include "folium/platform/thread_name.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace folium_platform {

namespace {
thread_local std::optional<std::string> t_name;
constexpr std::size_t kSystemNameMax = 15;
}  // namespace

std::string short_thread_name(std::string_view name) {
  if (name.size() <= kSystemNameMax) return std::string(name);
  // With 14 ASCII bytes and a two-byte character, byte 15 is a continuation, so the cut moves to
  // 14 and drops the character whole.
  std::size_t cut = kSystemNameMax;
  // Never split a UTF-8 sequence: back up over continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return std::string(name.substr(0, cut));
}

void set_thread_name(std::string_view name) {
  std::string cut = short_thread_name(name);
  pthread_setname_np(pthread_self(), cut.c_str());
  t_name = std::move(cut);
}

std::optional<std::string> thread_name() { return t_name; }

bool is_main_thread() { return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid(); }

}  // namespace folium_platform
