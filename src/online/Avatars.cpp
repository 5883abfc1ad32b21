/*
 * Loads and scales avatar pictures and decides which one to show. choose works through the
 * caller's two callbacks: it may call them before returning, and showUser again later when a
 * download ends. It makes no picture itself; callers do that with userPicture or defaultPicture.
 */
#include "online/Avatars.h"

#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/environment.h"
#include "ZirvoUtils/utils.h"
#include "online/FirebaseBridge.h"

namespace avatars {

namespace {

void fitWidth(engine::Image& image, float width) {
    const float w = image.width();
    // A picture without width is left unscaled, since the division below needs a positive one.
    // Otherwise 240 wide shown at 120 gives 0.5 on both axes, keeping the proportions.
    if (w <= 0) return;
    image.xScale = image.yScale = width / w;
}

}  // namespace

std::shared_ptr<engine::Image> userPicture(const std::string& localPath, float width) {
    auto image = zirvo::originNewImage(localPath, engine::BaseDir::Documents);
    if (!image) {
        zirvo::print("avatar: cannot read " + localPath);
        return nullptr;
    }
    fitWidth(*image, width);
    auto mask = zirvo::loadMask(maskImage);
    if (mask->width > 0 && mask->height > 0) {
        image->mask = mask;
        // The mask is stretched on each axis by itself to cover the whole picture: a 128 by 128
        // mask on a 256 by 128 picture gets scales 2 and 1.
        image->maskScaleX = image->width() / static_cast<float>(mask->width);
        image->maskScaleY = image->height() / static_cast<float>(mask->height);
    }
    return image;
}

std::shared_ptr<engine::Image> defaultPicture(float width) {
    auto image = zirvo::originNewImage(defaultImage);
    if (!image) return nullptr;
    fitWidth(*image, width);
    return image;
}

void choose(const std::optional<Application::Avatar>& avatar, std::weak_ptr<const void> owner,
            std::function<void(const std::string&)> showUser, std::function<void()> showDefault) {
    if (!avatar) {
        if (showDefault) showDefault();
        return;
    }
    if (zirvo::utils::fileExists(avatar->localPath)) {
        if (showUser) showUser(avatar->localPath);
        return;
    }
    // The default picture fills the wait and also remains if the download never calls back.
    if (showDefault) showDefault();
    FirebaseBridge::get().downloadAvatar(avatar->fileName, avatar->url,
                                         [owner, showUser, path = avatar->localPath] {
                                             if (owner.expired() || !showUser) return;
                                             showUser(path);
                                         });
}

}  // namespace avatars
