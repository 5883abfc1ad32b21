#pragma once
// The protected save form: the payload's JSON text with a check that binds it
// to the device that wrote it.
//   {"warning": <fixed text>, "data": <payload JSON text>,
//    "check": md5hex(salt + data + deviceId)}
// The salt is a constant of the source: every save made so far depends on it.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zirvo {

class ProtectedSave {
  public:
    static constexpr const char* kWarning =
        "Do not try to modify this data, otherwise it will be discarded by the game!";

    // The check of a data text on a device.
    static std::string check(std::string_view dataText, std::string_view deviceId);
    // The protected object of a payload text.
    static nlohmann::json wrap(const std::string& dataText, std::string_view deviceId);

    struct Unwrapped {
        nlohmann::json record = nlohmann::json::object();
        bool modified = false;
    };
    // Reads a protected object. It is modified (and its record empty unless
    // the data text still decodes) when its check is missing or wrong, when it
    // has no data text, or when it is no object at all.
    static Unwrapped unwrap(const nlohmann::json& saved, std::string_view deviceId);
};

}  // namespace zirvo
