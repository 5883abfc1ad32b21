#pragma once
// What the MIDI reader hands back: a value, or the reason there is none.
#include <string>
#include <utility>
#include <variant>

namespace engine {

struct MidiError {
    std::string message;
};

template <typename T>
class MidiResult {
  public:
    MidiResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    MidiResult(MidiError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // value() of a failed result throws std::bad_variant_access.
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Empty for a result that holds a value.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(state_).message;
    }

  private:
    std::variant<T, MidiError> state_;
};

}  // namespace engine
