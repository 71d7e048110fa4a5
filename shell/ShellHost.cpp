/*
 * Shell() returns the installed host, or a do-nothing default when none is installed.
 */
#include "shell/ShellHost.h"

namespace zelt {
namespace {
ShellHost g_silent;
ShellHost* g_host = &g_silent;
}  // namespace

void SetShellHost(ShellHost* host) { g_host = host ? host : &g_silent; }

ShellHost& Shell() { return *g_host; }

}  // namespace zelt
