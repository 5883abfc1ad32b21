#pragma once
// The library's class system on top of C++ classes. Every library and game
// class names itself (className, "Class " + name as text) and keeps a record
// of its base, so code can ask what an object is by name. Bound operations
// (`delegate`) are made once per operation and kept, so a listener that was
// added through one is found again for its removal.
//
//   class Button : public Widget {
//       ZIRVO_CLASS(Button, Widget)
//       ...
//   };
//   auto& onFrame = button->delegate<&Button::onEnterFrame>();
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zirvo {

// A programming error of the class system, with the library's fixed texts.
class ClassError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// One record per declared class, alive for the whole run.
class ClassRecord {
  public:
    ClassRecord(std::string name, std::shared_ptr<const ClassRecord> parent)
        : name_(std::move(name)), parent_(std::move(parent)) {}

    const std::string& className() const { return name_; }
    // Null for a root class.
    const ClassRecord* parent() const { return parent_.get(); }
    // "Class " followed by the name.
    std::string toString() const { return "Class " + name_; }
    // This class or one of its bases is `other`.
    bool derivesFrom(const ClassRecord& other) const;

  private:
    std::string name_;
    std::shared_ptr<const ClassRecord> parent_;
};

// Declares the class of that name, derived from `base` (null: a root class),
// and publishes it under its name, replacing any earlier class of that name.
// Objects made before keep the record they were made with.
std::shared_ptr<const ClassRecord> declareClass(std::string name,
                                                std::shared_ptr<const ClassRecord> base = nullptr);
// The class published under that name, or null.
std::shared_ptr<const ClassRecord> findClass(std::string_view name);
// Publishes an existing class under its name again. Modules that define a
// class of a name another module defines too publish theirs when they load,
// so the name gives the class of the module loaded last.
void publishClass(const std::shared_ptr<const ClassRecord>& record);

// The base of every instance of the class system.
class Object {
  public:
    Object() : alive_(std::make_shared<bool>(true)) {}
    virtual ~Object() { *alive_ = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const ClassRecord& classRecord() const = 0;
    const std::string& className() const { return classRecord().className(); }
    // This object's class is `name` or derives from the class of that name.
    bool isKindOf(std::string_view name) const;

    // The operation bound to this object, made on the first request and the
    // very same callable on every later one. Calling it after the object is
    // gone does nothing (a default result).
    template <auto Method>
    const auto& delegate();

  private:
    template <auto Method>
    static inline const char delegateKey = 0;
    std::shared_ptr<bool> alive_;
    std::map<const void*, std::shared_ptr<void>> delegates_;
};

// An instance's kind as text: its class name.
inline const std::string& typeof(const Object& object) {
    return object.className();
}

namespace detail {

template <typename T>
struct MethodTraits;
template <typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...)> {
    using Class = C;
    using Function = std::function<R(A...)>;
};

template <typename R, typename C, typename... A>
std::function<R(A...)> bind(std::weak_ptr<bool> alive, C* self, R (C::*fn)(A...)) {
    return [alive = std::move(alive), self, fn](A... args) -> R {
        auto flag = alive.lock();
        if (!flag || !*flag) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return (self->*fn)(std::forward<A>(args)...);
    };
}

}  // namespace detail

template <auto Method>
const auto& Object::delegate() {
    using Traits = detail::MethodTraits<decltype(Method)>;
    using Function = typename Traits::Function;
    auto& slot = delegates_[&delegateKey<Method>];
    if (!slot) {
        auto* self = dynamic_cast<typename Traits::Class*>(this);
        if (!self) throw ClassError("self cannot be nil");
        slot = std::make_shared<Function>(detail::bind(std::weak_ptr<bool>(alive_), self, Method));
    }
    return *std::static_pointer_cast<Function>(slot);
}

// A new callable that calls `fn` on `self` with whatever it is given.
// Stops with the library's texts for a missing object or operation.
template <typename C, typename R, typename... A>
std::function<R(A...)> delegate(C* self, R (C::*fn)(A...)) {
    if (!self) throw ClassError("self cannot be nil");
    if (!fn) throw ClassError("func cannot be nil");
    return [self, fn](A... args) -> R { return (self->*fn)(std::forward<A>(args)...); };
}

// The same for an object held by a shared pointer: the callable holds it
// weakly and does nothing once it is gone.
template <typename C, typename R, typename... A>
std::function<R(A...)> delegate(const std::shared_ptr<C>& self, R (C::*fn)(A...)) {
    if (!self) throw ClassError("self cannot be nil");
    if (!fn) throw ClassError("func cannot be nil");
    return [weak = std::weak_ptr<C>(self), fn](A... args) -> R {
        if (auto s = weak.lock()) return ((*s).*fn)(std::forward<A>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    };
}

}  // namespace zirvo

// Names a class of the class system and links it to its base.
#define ZIRVO_CLASS(Name, Base)                                                   \
  public:                                                                         \
    static const std::shared_ptr<const ::zirvo::ClassRecord>& classOf() {         \
        static const auto record = ::zirvo::declareClass(#Name, Base::classOf()); \
        return record;                                                            \
    }                                                                             \
    const ::zirvo::ClassRecord& classRecord() const override {                    \
        return *classOf();                                                        \
    }                                                                             \
                                                                                  \
  private:

// Names a root class of the class system.
#define ZIRVO_ROOT_CLASS(Name)                                            \
  public:                                                                 \
    static const std::shared_ptr<const ::zirvo::ClassRecord>& classOf() { \
        static const auto record = ::zirvo::declareClass(#Name);          \
        return record;                                                    \
    }                                                                     \
    const ::zirvo::ClassRecord& classRecord() const override {            \
        return *classOf();                                                \
    }                                                                     \
                                                                          \
  private:
