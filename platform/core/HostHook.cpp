/*
 * Holds the installed hook in a file-level pointer, falling back to a built-in no-op instance.
 */
#include "platform/core/HostHook.h"

namespace platform {
namespace {
HostHook g_default;
HostHook* g_current = &g_default;
}  // namespace

void SetHostHook(HostHook* hook) { g_current = hook ? hook : &g_default; }

HostHook& Host() { return *g_current; }

}  // namespace platform
