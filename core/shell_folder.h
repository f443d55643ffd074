// A shell folder of the PC as the folder steps use it.
#pragma once

#include <string>

namespace tav {

// The folder with a trailing "\" (not checked for existence); empty when
// the PC has none.
std::string ShellFolder(int csidl);

}  // namespace tav
