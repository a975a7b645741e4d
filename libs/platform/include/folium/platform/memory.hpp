#pragma once
// The process's allocator policy. Pages are rendered and read with working memory made of
// many small blocks; with the C library's default thresholds that memory goes back to the
// system after every page and is faulted in again for the next one, which cost more time
// than reading the page. Page images are another matter: a few megabytes each, made for
// every page the view shows and kept as textures (in the process's own memory when the
// renderer draws in software) among small blocks that live on, so from the heap they
// could never be given back. Measured in the real window on a 1,000-page file, paging
// 100, 200 and 300 Page Downs held 496, 506 and 520 MiB with images from the heap (blocks
// under 16 MiB) and a flat 283 MiB with images in mappings of their own (blocks of 2 MiB
// and more), the first page as soon; a tile or thumbnail is smaller and stays on the
// heap. Call once at start, before other threads run.

namespace folium_platform {

// Serves blocks below 2 MiB from the heap, larger ones (page images) from mappings of their
// own that freeing gives back, and lets a thread's frees hand its arena's free top back only
// above 32 MiB, so scrolling reuses what the last page freed instead of faulting it in again.
// What a thread keeps at its top goes back when it rests (`give_back_thread_memory`).
void keep_working_memory() noexcept;

// Hands the free memory inside the heap back to the system, not only what lies at its top:
// what a closed document held is spread between blocks still in use. It walks the whole
// heap, so it runs off the UI thread, once after a document is closed. The calling thread's
// own arena gives back its top as well (`give_back_thread_memory`).
void give_back_free_memory() noexcept;

// The same for threads that have just let go of what they held (a pool's workers ending
// together): a call while another thread is walking the heap asks that thread to walk it
// once more and returns at once, so many endings cost one or two walks, not one each.
void give_back_free_memory_once() noexcept;

// Hands the free top of the calling thread's own allocation arena back to the system, down
// to 256 KiB: a worker calls it as it ends or goes idle. Nothing else can: the C library
// trims an arena's top only from a free on a thread of that arena, and `malloc_trim` leaves
// the other arenas' tops alone, so an arena an ended worker left behind kept its last
// megabytes for the next thread. It costs a small allocation and, when there is something to
// give, one system call; never call it on the UI thread's frame path.
void give_back_thread_memory() noexcept;

}  // namespace folium_platform
