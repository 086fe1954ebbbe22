#pragma once

#include <string>

namespace zemtar {

// The folder that holds the running executable, with a trailing '/'.
// Taken from /proc/self/exe, never from the working folder.
std::string executable_dir();

// The folder of the program's data (bios.dat, bios.sym, the demo tapes, the key maps), with a
// trailing '/': the executable's own folder when bios.dat is there (a build tree), else
// ../share/zemtar/ beside it when that exists (an installed tree: /usr/bin and
// /usr/share/zemtar), else the executable's folder again, so that a missing ROM is reported
// where a build puts it.
std::string data_dir();
std::string data_dir_for(const std::string& exe_dir);

}  // namespace zemtar
