#pragma once
// Secrets the app keeps between runs (an access token) under a name. No
// system keyring runs here, so each is a file of mode 0600 in the documents
// folder's "credentials" (mode 0700), written atomically. Names are
// [A-Za-z0-9_.-] and do not begin with "."; values never reach the log.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/system/Result.h"

namespace engine {

class CredentialStore {
  public:
    static constexpr const char* folderName = "credentials";

    static bool isValidName(std::string_view name);

    // The value stored under the name; nothing when there is none or the name
    // is refused.
    static std::optional<std::string> get(std::string_view name);
    // Stores the value, replacing an earlier one.
    static Status set(std::string_view name, std::string_view value);
    // Ok when nothing is stored under the name afterwards.
    static Status remove(std::string_view name);

    // The folder, made (and kept at mode 0700) on demand.
    static Result<std::filesystem::path> folder();
};

}  // namespace engine
