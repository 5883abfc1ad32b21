#pragma once
// The song book's categories: the category list (names in display order) and
// the category map (name to the songs shown under it, in catalogue order).
//
// The map's lists share the records of the catalogue (`songData` of
// Application), so a field set through one list is seen through every other
// list and through the catalogue. A catalogue replaced later (a query, a
// fallback load) leaves the lists holding the records they were built from
// until the next buildSongData, which the backend bridge runs after each.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/Records.h"

class SongData {
  public:
    static constexpr const char* allSongs = "All Songs";
    static constexpr const char* mySongs = "My Songs";
    static constexpr const char* topHits = "Top Hits";

    using CategoryMap = std::map<std::string, std::vector<std::shared_ptr<SongEntry>>>;

    // Built on the first call (or again with force) from the saved categories:
    // "All Songs", "My Songs", "Top Hits", then the backend's categories by
    // index when there are three or more, else three default names.
    static const std::vector<std::string>& getCatList(bool force = false);
    // Rebuilds the map from the current catalogue; without a catalogue the map
    // stays as it was.
    static void buildSongData();
    // The map of the last build, built first when no build has happened yet;
    // null when there is no catalogue to build it from.
    static const CategoryMap* getData();

    // No price, or a price of 0.
    static bool isFree(const SongEntry& song);
    // The cleaned id is among the player's purchased songs.
    static bool isOwned(const SongEntry& song);

    // Forgets the list and the map (tests start clean).
    static void reset();
};
