/*
 * Keeps one process-wide map of named numbers, which the load replaces as a whole and from which
 * run fills the caller's empty optionals.
 */
#include "ZirvoUtils/autoLocalization.h"

#include "ZirvoUtils/utils.h"

namespace zirvo::autoLocalization {

namespace {
std::map<std::string, double>& collected() {
    static std::map<std::string, double> v;
    return v;
}
}  // namespace

void load(double contentWidth, double contentHeight) {
    collected() = {{"contentWidth", contentWidth}, {"contentHeight", contentHeight}};
}

void reset() {
    collected().clear();
}

const std::map<std::string, double>& values() {
    return collected();
}

void run(const Variables& variables) {
    for (const auto& [name, slot] : variables) {
        // A null slot is skipped without a message, and a value already set wins, so a second run
        // does not change what the first filled in.
        if (!slot || slot->has_value()) continue;
        auto it = collected().find(name);
        if (it == collected().end()) {
            print("No value for a local variable: " + name);
            continue;
        }
        *slot = it->second;
        print("get value for a local variable: " + name + " " + numberToText(it->second));
    }
}

}  // namespace zirvo::autoLocalization
