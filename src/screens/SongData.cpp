/*
 * Sorts the catalogue's songs into named lists and keeps both the names and the lists in one
 * shared state until a reset or a rebuild. Building the map asks for the category names first,
 * then walks the catalogue once and files a song under its own categories, the top hits, the
 * player's songs and the full list. Ownership and top hits are matched by the cleaned song id.
 */
#include "screens/SongData.h"

#include <algorithm>
#include <optional>

#include "frame/Application.h"

namespace {

struct State {
    std::optional<std::vector<std::string>> catList;
    std::optional<SongData::CategoryMap> map;
};

State& state() {
    static State s;
    return s;
}

std::vector<std::string> buildCategoryList() {
    std::vector<std::string> names{SongData::allSongs, SongData::mySongs, SongData::topHits};
    auto& app = Application::get();
    app.loadCategoryList();
    if (app.catList && app.catList->size() >= 3) {
        // Entries without an index go last, in the order they came.
        std::stable_sort(app.catList->begin(), app.catList->end(),
                         [](const CategoryEntry& a, const CategoryEntry& b) {
                             // Entries with indexes 2, none and 1 end up as 1, 2, none. Two
                             // without an index compare as equal, which leaves them to the stable
                             // sort. The application's own list is reordered.
                             if (!a.index || !b.index) return a.index.has_value() && !b.index;
                             return *a.index < *b.index;
                         });
        for (const auto& c : *app.catList)
            names.push_back(c.name);
    } else {
        names.insert(names.end(), {"Popular Songs", "Classical Songs", "Christmas Carols"});
    }
    return names;
}

// A price that is no number leaves `price` absent and rides in `extra`.
bool hasUnreadablePrice(const SongEntry& song) {
    auto it = song.extra.find("price");
    return it != song.extra.end() && !it->is_null();
}

}  // namespace

const std::vector<std::string>& SongData::getCatList(bool force) {
    auto& s = state();
    if (!s.catList || force) s.catList = buildCategoryList();
    return *s.catList;
}

bool SongData::isFree(const SongEntry& song) {
    if (song.price) return *song.price == 0;
    return !hasUnreadablePrice(song);
}

bool SongData::isOwned(const SongEntry& song) {
    // Without a purchase list nothing counts as owned.
    const auto& owned = Application::get().userData.purchasedSongs;
    if (!owned) return false;
    const std::string id = Application::removeInvalidSymbol(song.songId);
    return std::find(owned->begin(), owned->end(), id) != owned->end();
}

void SongData::buildSongData() {
    auto& app = Application::get();
    app.loadTopHitList();
    if (!app.songData) return;
    auto& s = state();

    // Built aside, so the old map stays whole until the new one is finished.
    CategoryMap map;
    // Gives a listed category an entry even when no song falls into it.
    for (const auto& name : getCatList())
        map[name];
    for (const auto& song : *app.songData) {
        if (!song) continue;
        const std::string id = Application::removeInvalidSymbol(song->songId);
        if (song->categories)
            for (const auto& name : *song->categories)
                map[name].push_back(song);
        if (app.topHitList &&
            std::find(app.topHitList->begin(), app.topHitList->end(), id) != app.topHitList->end())
            map[topHits].push_back(song);
        // Must run before the erase below, because isFree looks at the unreadable price kept in
        // `extra`. A song both free and owned is still added once.
        if (isFree(*song) || isOwned(*song)) map[mySongs].push_back(song);
        // The price as a number from now on; one that is none plays free.
        song->extra.erase("price");
        map[allSongs].push_back(song);
    }
    s.map = std::move(map);
}

const SongData::CategoryMap* SongData::getData() {
    auto& s = state();
    if (!s.map) buildSongData();
    return s.map ? &*s.map : nullptr;
}

void SongData::reset() {
    state() = State();
}
