#pragma once

#include <string>

namespace zemtar {

// The folder that holds the running executable, with a trailing '/'.
// Taken from /proc/self/exe, never from the working folder.
std::string executable_dir();

}  // namespace zemtar
