// Where an installed copy of the library keeps its data files (message catalogues, keyboard
// tables), so an installed program finds them with no environment set.
#pragma once

#include <string>
#include <vector>

namespace tq {

// Best first: share/tarquill beside the lib folder that holds this library, wherever the
// copy was installed, then the data folder the build was configured to install into.
std::vector<std::string> installed_data_directories();

}  // namespace tq
