#pragma once
// Where the app's files live. Resource: read-only data shipped with the game.
// Documents: saves and downloads, kept between runs. Temporary: this process's
// scratch folder, removed at exit.
#include <filesystem>
#include <string_view>

namespace engine {

enum class BaseDir { Resource, Documents, Temporary };

class Directories {
  public:
    // $KEYLARK_RESOURCE_DIR, else the build tree's resources/, else
    // ../share/keylark/resources beside the executable.
    static std::filesystem::path resource();
    // $XDG_DATA_HOME/keylark, else ~/.local/share/keylark; created on first use.
    static std::filesystem::path documents();
    // A private folder (mode 0700) under the system's temporary directory.
    static std::filesystem::path temporary();

    static std::filesystem::path base(BaseDir dir);
    // base / name for names the game itself writes ("gfx/images/hd/x.png").
    // Names from outside go through safeJoin (SafePath.h) instead.
    static std::filesystem::path pathFor(std::string_view name, BaseDir dir = BaseDir::Resource);

    // Tests point the folders elsewhere; reset() returns to the defaults.
    static void setResource(std::filesystem::path dir);
    static void setDocuments(std::filesystem::path dir);
    static void setTemporary(std::filesystem::path dir);
    static void reset();
};

}  // namespace engine
