#pragma once
// The settings of the online side, read once from "online.json" in the
// resource folder, so an address changes without a rebuild:
//
//   developmentDataURL  base address of the development data that the
//                       development backend hands out (song files, covers,
//                       pictures); empty: file URLs into the resource
//                       folder's "devdata/", found at run time
//   invitationText      the social network's invitation message
//   downloadTimeoutMs   a download's whole-transfer limit
//   downloadMaxBytes    a download's size cap
//
// A missing or malformed file, or a field of the wrong type, keeps the
// default of that field (with a log line for the file).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct OnlineSettings {
    static constexpr const char* fileName = "online.json";

    std::string developmentDataURL;
    std::string invitationText = "Come and play the stars with me in Keylark!";
    long downloadTimeoutMs = 120000;
    std::int64_t downloadMaxBytes = 64ll << 20;

    // The settings of the run, read on first use.
    static const OnlineSettings& get();
    // Tests replace them; reset() reads the file again on next use.
    static void set(OnlineSettings settings);
    static void reset();

    // developmentDataURL ending in "/", or the file URL of the resource
    // folder's "devdata/".
    std::string developmentDataBase() const;
    // The folder whose files the development data hands out as file URLs;
    // nothing when it comes over http.
    std::optional<std::filesystem::path> developmentDataFolder() const;
};

// "file://" and the absolute path, every byte but unreserved ones and "/"
// percent-encoded.
std::string fileURL(const std::string& absolutePath);
// The absolute path of a "file://" (or "file://localhost") URL, decoded;
// nothing for another URL, a relative path, a query, or an encoded NUL.
std::optional<std::filesystem::path> filePathOfURL(std::string_view url);
