#pragma once
// The game's analytics events, sent through the analytics operations of the
// cloud backend: the tutorial's begin and end, content selections (a song and
// level, a scene, an entry of the other-apps lists) and gems spent on a song.
// No event waits for an answer. Where the system has no cloud backend every
// event only writes the log line "call firebase function: <name>".
//
// When it is first made it also hooks scene creation: every scene created
// afterwards reports each of its entries as a "SCENE" selection, named by
// `analyticsName` of the entry's parameters, else by the current scene's name
// (the part after its last ".").
#include <cstdint>
#include <memory>
#include <string>

class CloudBackend;

namespace zirvo {

class Analytics {
  public:
    static constexpr const char* song = "SONG";
    static constexpr const char* scene = "SCENE";
    static constexpr const char* moreApp = "MORE_APP";
    static constexpr const char* moreAppAtQuit = "MORE_APP_AT_QUIT";
    static constexpr const char* currency = "ZIRVO";

    // The module of the run; made (and the scene hook installed) on first use.
    static Analytics& get();
    // Forgets the module; the next get() hooks the scene adapter again.
    static void reset();

    void init() {}
    void tutorialBegin();
    void tutorialComplete();
    // The song id followed by the level's name: "abcHard".
    void selectSong(const std::string& item);
    void enterScene(const std::string& name);
    void openMoreApp(const std::string& item);
    void openMoreAppAtQuit(const std::string& item);
    void buySong(const std::string& songId, std::int64_t price);
    void setUserProperty(const std::string& name, const std::string& value);

    // Where the events go: the platform's backend plug-in, or an object that
    // only logs.
    CloudBackend& firebase() { return *firebase_; }

  private:
    Analytics();
    void selectContent(const char* type, const std::string& item);

    std::shared_ptr<CloudBackend> firebase_;
};

}  // namespace zirvo
