#pragma once

#include <string>

namespace strakon {

// The design run of strakon's option -c: scans inputName ("-": standard
// input, results on standard output, no report) for its problem headers and
// runs each concrete design problem or the integration, writing the results
// to resultsName and the report to baseName + ".html".
void RunProblemTypeFile(const std::string& inputName, const std::string& baseName, const std::string& resultsName);

}  // namespace strakon
