#pragma once
// Typed signals with exact connection tokens. Connecting or disconnecting
// during an emit is safe: the emit walks a snapshot and skips removed slots.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using Connection = std::uint64_t;  // 0 is never a valid connection

template <typename... Args>
class Signal {
  public:
    using Slot = std::function<void(Args...)>;

    Connection connect(Slot slot) {
        auto entry = std::make_shared<Entry>(Entry{++next_, std::move(slot), true});
        entries_.push_back(entry);
        return entry->id;
    }

    // Removes exactly the slot of this token; false when it was not connected.
    bool disconnect(Connection id) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [id](const auto& e) { return e->id == id; });
        if (it == entries_.end()) return false;
        (*it)->live = false;
        entries_.erase(it);
        return true;
    }

    void disconnectAll() {
        for (auto& e : entries_)
            e->live = false;
        entries_.clear();
    }

    void emit(Args... args) const {
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (e->live) e->slot(args...);
    }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        Connection id;
        Slot slot;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    Connection next_ = 0;
};

}  // namespace engine
