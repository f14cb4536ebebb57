/*
 * Keeps the entry in one hook that constinit sets up before any dynamic initialiser could register
 * into it.
 */
#include "cli/desktop_entry.h"

#include "base/process_hook.h"

namespace vantrel::cli {
namespace {

constinit ProcessHook<DesktopEntry> desktop_entry;

}  // namespace

void set_desktop_entry(DesktopEntry entry) { desktop_entry.set(std::move(entry)); }

bool run_desktop_entry() { return desktop_entry.call(); }

}  // namespace vantrel::cli
