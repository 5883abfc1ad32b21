#pragma once
// Fills a caller's unset variables from values collected by name when the
// library loads (the content width and height). C++ cannot walk a caller's
// local variables, so the caller names its variables itself:
//
//   std::optional<double> contentWidth, contentHeight;
//   autoLocalization::run({{"contentWidth", &contentWidth}, {"contentHeight", &contentHeight}});
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zirvo::autoLocalization {

using Variables = std::vector<std::pair<std::string, std::optional<double>*>>;

// Collects the values; the library entry calls it.
void load(double contentWidth, double contentHeight);
void reset();
// The values collected, by name.
const std::map<std::string, double>& values();

// Every unset variable that has a collected value of its name gets it
// ("get value for a local variable: <name> <value>"); one without stays unset
// ("No value for a local variable: <name>").
void run(const Variables& variables);

}  // namespace zirvo::autoLocalization
