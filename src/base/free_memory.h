#pragma once
// Handing back to the system the memory a long-lived process has freed. The
// C library keeps what a thread frees in that thread's arena, for its next
// allocations; after a few whole project documents (parsed, copied and
// written on whichever pool thread) the window held gigabytes that nothing
// used.

namespace vantrel {

// Soon after the first call of a burst (a second later, on the blocking
// pool), the free memory goes back to the system, when the process has
// grown enough since the last time to be worth the pages' faulting in
// again. Cheap to call after every request; does nothing more while one is
// due.
void release_free_memory_soon();

}  // namespace vantrel
