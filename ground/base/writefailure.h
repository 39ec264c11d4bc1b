#pragma once

#include <string>

namespace fluvane {

// "Failed writing to <name> (<reason>)": an output not written, with the
// reason of the errno value error (a full disk's "No space left on
// device").
std::string WriteFailure(const std::string& name, int error);

}  // namespace fluvane
