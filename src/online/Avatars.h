#pragma once
// The players' pictures of the account popups and screens: a downloaded
// picture of the documents folder cut round by "avatar_mask.png", or the
// default picture "icon_avatar_big.png" (both of gfx/images/hd/), at a width.
//
//   avatars::choose(Application::getAvatar(user), weakOwner,
//                   [](const std::string& path) { ...show(avatars::userPicture(path, w)); },
//                   [] { ...show(avatars::defaultPicture(w)); });
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/DisplayObject.h"
#include "frame/Application.h"

namespace avatars {

inline constexpr const char* maskImage = "gfx/images/hd/avatar_mask.png";
inline constexpr const char* defaultImage = "gfx/images/hd/icon_avatar_big.png";

// The picture at a path of the documents folder, `width` wide and masked
// round, centred on its origin; null when it cannot be read.
std::shared_ptr<engine::Image> userPicture(const std::string& localPath, float width);
// The default picture, `width` wide; null when it cannot be read.
std::shared_ptr<engine::Image> defaultPicture(float width);

// From what getAvatar gave: a picture already downloaded is shown at once
// (showUser with its path); a missing one shows the default picture, is
// downloaded, and is shown once it has arrived, unless the owner has gone by
// then; no picture shows the default one. A failed download leaves the
// default picture.
void choose(const std::optional<Application::Avatar>& avatar, std::weak_ptr<const void> owner,
            std::function<void(const std::string& localPath)> showUser,
            std::function<void()> showDefault);

}  // namespace avatars
