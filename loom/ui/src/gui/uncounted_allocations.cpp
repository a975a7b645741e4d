// The toolkit's allocations made on a thread that must not count them in the current
// context. Dear ImGui's `MemAlloc` and `MemFree` add and take one from the current
// context's allocation counter, unlocked, before they call the allocator; the library is
// linked in as built, so the link routes every call to them through the two functions
// below (`--wrap`, set beside the library in its CMake file), which go straight to the
// allocator on such a thread and to the library's own functions everywhere else.

#include <imgui.h>

#include <cstddef>

#include "loom/ui/gui/fonts.hpp"

extern "C" {
void* __real__ZN5ImGui8MemAllocEm(std::size_t size);
void __real__ZN5ImGui7MemFreeEPv(void* ptr);
void* __wrap__ZN5ImGui8MemAllocEm(std::size_t size);
void __wrap__ZN5ImGui7MemFreeEPv(void* ptr);
}

namespace {

thread_local bool t_uncounted = false;

}  // namespace

// ImGui::MemAlloc(size_t)
void* __wrap__ZN5ImGui8MemAllocEm(std::size_t size) {
  if (!t_uncounted) return __real__ZN5ImGui8MemAllocEm(size);
  // The allocator is set once before any context exists, never while threads run.
  ImGuiMemAllocFunc alloc = nullptr;
  ImGuiMemFreeFunc free = nullptr;
  void* user_data = nullptr;
  ImGui::GetAllocatorFunctions(&alloc, &free, &user_data);
  return alloc(size, user_data);
}

// ImGui::MemFree(void*)
void __wrap__ZN5ImGui7MemFreeEPv(void* ptr) {
  if (!t_uncounted) return __real__ZN5ImGui7MemFreeEPv(ptr);
  if (ptr == nullptr) return;
  ImGuiMemAllocFunc alloc = nullptr;
  ImGuiMemFreeFunc free = nullptr;
  void* user_data = nullptr;
  ImGui::GetAllocatorFunctions(&alloc, &free, &user_data);
  free(ptr, user_data);
}

namespace loom_ui::gui {

UncountedAllocations::UncountedAllocations() : was_(t_uncounted) { t_uncounted = true; }
UncountedAllocations::~UncountedAllocations() { t_uncounted = was_; }

}  // namespace loom_ui::gui
