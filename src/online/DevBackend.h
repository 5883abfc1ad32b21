#pragma once
// The development backend: stands in for the cloud backend where the platform
// has none. It answers sign-in, the user record, the catalogue, categories,
// records, friends and storage addresses from DebugData at once, inside the
// call; every other operation only logs "call firebase function: <name>".
#include <optional>

#include "online/CloudBackend.h"

class DevBackend final : public CloudBackend {
  public:
    void call(const std::string& operation, const nlohmann::json& argument,
              BackendCallback callback) override;

    // The canned user of the last sign-in operation.
    const std::optional<BackendUser>& currentUser() const { return current_; }

  private:
    std::optional<BackendUser> current_;
};
