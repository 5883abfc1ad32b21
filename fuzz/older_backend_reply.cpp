// The older backend's replies are outside bytes: whatever a cloud function
// answers, a balance is read only from a JSON object's `result.zirvo`, a
// translation counts as known only when `result.valueTranslated` is true,
// and an error reply says neither.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Scratch.h"
#include "auxiliary/ParseCloud.h"
#include "engine/system/Json.h"

using nlohmann::json;

namespace {

void require(bool ok) {
    if (!ok) __builtin_trap();
}

const json* resultOf(const json& body) {
    if (!body.is_object()) return nullptr;
    auto it = body.find("result");
    return it == body.end() || !it->is_object() ? nullptr : &*it;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    const std::string body(reinterpret_cast<const char*>(data), size);
    const ParseCloud::Reply ok{false, 200, body};
    const auto balance = ParseCloud::balanceIn(ok);
    const bool translated = ParseCloud::translatedIn(ok);

    auto decoded = engine::Json::parse(body);
    const json* result = decoded ? resultOf(*decoded) : nullptr;
    if (!result) {
        require(!balance && !translated);
    } else {
        if (balance) require(result->contains("zirvo"));
        if (translated) require(result->at("valueTranslated") == true);
    }

    // The same bytes in a failed reply say nothing.
    for (long status : {0L, 200L, 404L, 500L}) {
        const ParseCloud::Reply failed{true, status, body};
        require(!ParseCloud::balanceIn(failed) && !ParseCloud::translatedIn(failed));
    }
    return 0;
}
