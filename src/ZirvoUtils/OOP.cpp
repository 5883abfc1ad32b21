/*
 * Keeps the registry of class records by name and answers questions about ancestry by walking
 * parent links. Declaring, finding and publishing share one mutex, since they use the same map;
 * the walks take no lock, as they read const records and not the map.
 */
#include "ZirvoUtils/OOP.h"

#include <mutex>

namespace zirvo {

namespace {

// Class records by name; classes declare themselves from static initialisers
// of any translation unit, so the map is made on first use.
std::map<std::string, std::shared_ptr<const ClassRecord>, std::less<>>& published() {
    static std::map<std::string, std::shared_ptr<const ClassRecord>, std::less<>> classes;
    return classes;
}

std::mutex& publishedMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

bool ClassRecord::derivesFrom(const ClassRecord& other) const {
    // Compares record addresses, so a class declared again under the same name does not count as
    // this one.
    for (const ClassRecord* c = this; c; c = c->parent())
        if (c == &other) return true;
    return false;
}

std::shared_ptr<const ClassRecord> declareClass(std::string name,
                                                std::shared_ptr<const ClassRecord> base) {
    if (name.empty()) throw ClassError("Class name must be a string");
    // The record copies the name first, because the map key takes it by move below.
    auto record = std::make_shared<const ClassRecord>(name, std::move(base));
    std::lock_guard lock(publishedMutex());
    published()[std::move(name)] = record;
    return record;
}

std::shared_ptr<const ClassRecord> findClass(std::string_view name) {
    std::lock_guard lock(publishedMutex());
    auto it = published().find(name);
    return it == published().end() ? nullptr : it->second;
}

void publishClass(const std::shared_ptr<const ClassRecord>& record) {
    if (!record) return;
    std::lock_guard lock(publishedMutex());
    published()[record->className()] = record;
}

bool Object::isKindOf(std::string_view name) const {
    for (const ClassRecord* c = &classRecord(); c; c = c->parent())
        if (c->className() == name) return true;
    return false;
}

}  // namespace zirvo
