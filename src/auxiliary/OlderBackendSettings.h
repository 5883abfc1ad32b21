#pragma once
// The settings of the older services that the game keeps but does not run:
// the older hosted backend's REST client and the push service's REST call,
// the older social-network manager, and the game-services leaderboard. Read
// once from "older_backend.json" in the resource folder, committed empty: with
// no address nothing is sent. Keys and tokens are secrets: they travel only
// in their request headers and never reach the log.
//
//   parse.restAddress, applicationId, restApiKey, masterKey
//   push.restAddress, restKey, applicationId (empty: the build's push app
//       id), segments (the audience of the test notification; empty: none)
//   translation.contributorEmail
//   social.appId, defaultLink, defaultPicture, requestObjectIds.{help,
//       ticket, hint}, invitationText
//   gameServices.leaderboardId, probeHost, probePort
//
// A missing or malformed file, or a field of the wrong type, keeps the
// default of that field (with a log line for the file).
#include <map>
#include <string>
#include <vector>

struct OlderBackendSettings {
    static constexpr const char* fileName = "older_backend.json";

    struct Parse {
        std::string restAddress, applicationId, restApiKey, masterKey;
    } parse;
    struct Push {
        std::string restAddress, restKey, applicationId;
        std::vector<std::string> segments;
    } push;
    struct Translation {
        std::string contributorEmail;
    } translation;
    struct Social {
        std::string appId, defaultLink, defaultPicture;
        std::map<std::string, std::string> requestObjectIds;  // by request type
        std::string invitationText;
    } social;
    struct GameServices {
        std::string leaderboardId, probeHost;
        int probePort = 80;
    } gameServices;

    // The settings of the run, read on first use.
    static const OlderBackendSettings& get();
    // Tests replace them; reset() reads the file again on next use.
    static void set(OlderBackendSettings settings);
    static void reset();

    // push.applicationId, else the build's push app id.
    std::string pushApplicationId() const;
};
