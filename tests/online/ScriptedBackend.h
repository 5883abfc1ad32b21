#pragma once
// A cloud backend whose answers the test writes: per operation a reply (or a
// function of the argument), silence, or replies held back until the test
// releases them. Every call is recorded.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/CloudBackend.h"

class ScriptedBackend final : public CloudBackend {
  public:
    struct Call {
        std::string operation;
        nlohmann::json argument;
    };
    // Nothing: no answer.
    using Script = std::function<std::optional<nlohmann::json>(const nlohmann::json& argument)>;

    void answer(const std::string& op, nlohmann::json reply) {
        scripts_[op] = [reply](const nlohmann::json&) { return std::optional(reply); };
    }
    void answerWith(const std::string& op, Script script) { scripts_[op] = std::move(script); }
    // Replies of this operation wait for release().
    void hold(const std::string& op) { held_[op] = true; }
    // Delivers the held replies, oldest first.
    void release() {
        while (!waiting_.empty()) {
            auto next = std::move(waiting_.front());
            waiting_.pop_front();
            next();
        }
    }
    // Delivers one held reply: the index-th of those still waiting.
    void releaseOne(std::size_t index) {
        auto next = std::move(waiting_.at(index));
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(index));
        next();
    }
    std::size_t waiting() const { return waiting_.size(); }

    void call(const std::string& operation, const nlohmann::json& argument,
              BackendCallback callback) override {
        calls.push_back({operation, argument});
        auto it = scripts_.find(operation);
        if (it == scripts_.end()) return;
        auto reply = it->second(argument);
        if (!reply || !callback) return;
        auto deliver = [callback, r = reply->get<BackendReply>()] { callback(r); };
        if (held_[operation])
            waiting_.push_back(deliver);
        else
            deliver();
    }

    std::vector<nlohmann::json> argumentsOf(const std::string& op) const {
        std::vector<nlohmann::json> out;
        for (const auto& c : calls)
            if (c.operation == op) out.push_back(c.argument);
        return out;
    }

    std::vector<Call> calls;

  private:
    std::map<std::string, Script> scripts_;
    std::map<std::string, bool> held_;
    std::deque<std::function<void()>> waiting_;
};
