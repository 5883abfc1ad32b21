/*
 * Holds the single process-wide set of device metrics and derives it from the content size and the
 * system's report. The check gathers the system's answers, hands them to compute and logs the
 * result; compute itself asks the system nothing, so it can be fed made-up values. Metrics that
 * need unreported figures stay empty optionals and are left out of the log. Readers get a const
 * reference to the same object that the update changes in place.
 */
#include "ZirvoUtils/device.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ZirvoUtils/utils.h"

namespace zirvo {

namespace {

Device& instance() {
    static Device d;
    return d;
}

bool isIpadModel(const std::string& architecture, const std::string& model) {
    // Either sign is enough: an architecture such as "iPad7,5" contains the word, while the model
    // has to equal it exactly.
    return architecture.find("iPad") != std::string::npos || model == "iPad";
}

}  // namespace

void Device::compute(double contentWidth, double contentHeight, const std::string& platform,
                     const std::string& environmentName, const engine::SystemInfo& info) {
    *this = Device{};
    // The object was just set back to its defaults, so optional figures of an earlier computation
    // cannot survive into this one.
    nativeWidth = contentWidth;
    nativeHeight = contentHeight;
    deviceScale = resourceScale = nativeHeight / 640;
    resolutionType = "hd";
    environment = environmentName;
    platformName = platform;
    architecture_ = info.architecture;
    model_ = info.model;
    androidApiLevel = info.androidApiLevel;
    android = info.androidApiLevel > 0;
    phonePermission = std::find(info.grantedPermissions.begin(), info.grantedPermissions.end(),
                                "Phone") != info.grantedPermissions.end();

    if (android) {
        screenDPI = info.approximateDpi;
        // The exact densities replace the approximate one only when both are known, and the
        // smaller of the two counts.
        if (info.horizontalDpi && info.verticalDpi)
            screenDPI = std::min(*info.horizontalDpi, *info.verticalDpi);
        // A screen of 320 dots per inch has density 320 / 160 = 2.
        if (screenDPI) screenDensity = *screenDPI / 160;
        widthInches = info.widthInches;
        heightInches = info.heightInches;
        if (widthInches && heightInches) screenSize = std::hypot(*widthInches, *heightInches);
    }
    // This comes after the Android branch so that the simulator's density replaces a reported one,
    // and before dp, which depends on it.
    if (environment == "simulator") screenDensity = 1.5;

    defaultDP = 3 * nativeHeight / 1080;
    dp = defaultDP;
    // The density becomes the unit only if the screen is then at least 360 units high. At height
    // 1080 the default is 3: density 2 gives 540 units and is taken, density 3.5 gives about 309
    // and the default stays. So dp does not exceed defaultDP.
    if (screenDensity && nativeHeight / *screenDensity >= 360) dp = *screenDensity;

    deviceScaleX = nativeWidth / 960;
    isIpad = nativeHeight / nativeWidth < 1.4;
    ratio = nativeWidth / nativeHeight;
    defaultRatio = 1.5;
    // Picks the smaller of the width and height scales, so the 960 x 640 design fits: 1024 x 768
    // has ratio 1.33 and gives 1024 / 960 = 1.07, not 1.2.
    ratioScale = ratio < 1.5 ? nativeWidth / 960 : resourceScale;
    if (screenDensity) {
        widthByPoint = nativeWidth / *screenDensity;
        heightByPoint = nativeHeight / *screenDensity;
    }
}

void Device::check(double contentWidth, double contentHeight) {
    auto& system = engine::System::get();
    compute(contentWidth, contentHeight, system.platformName(), system.environment(),
            system.info());

    const std::string rule = "--------------device info-----------";
    print(rule);
    auto number = [](const char* name, double v) { print(name + ("=" + numberToText(v))); };
    auto maybe = [&](const char* name, const std::optional<double>& v) {
        if (v) number(name, *v);
    };
    auto text = [](const char* name, const std::string& v) { print(name + ("=" + v)); };
    number("nativeWidth", nativeWidth);
    number("nativeHeight", nativeHeight);
    number("deviceScale", deviceScale);
    number("resourceScale", resourceScale);
    text("resolutionType", resolutionType);
    text("environment", environment);
    text("platformName", platformName);
    maybe("screenDPI", screenDPI);
    maybe("screenDensity", screenDensity);
    number("dp", dp);
    number("defaultDP", defaultDP);
    number("deviceScaleX", deviceScaleX);
    number("ratio", ratio);
    number("defaultRatio", defaultRatio);
    number("ratioScale", ratioScale);
    maybe("widthInches", widthInches);
    maybe("heightInches", heightInches);
    maybe("screenSize", screenSize);
    maybe("widthByPoint", widthByPoint);
    maybe("heightByPoint", heightByPoint);
    print(rule);
}

std::optional<std::string> Device::getDeviceId() const {
    // Below API level 23 the permission is not looked at.
    if (android && androidApiLevel >= 23 && !phonePermission) return std::nullopt;
    return engine::System::get().deviceId();
}

std::optional<double> Device::getScreenSizeInInch() const {
    // The simulator is asked about first and gets a made-up size that grows with the height: 640
    // gives 5 inches, 1280 gives 10.
    if (environment == "simulator") return 5 * nativeHeight / 640;
    if (android) return screenSize;
    if (isIpadModel(architecture_, model_)) return 10.0;
    return std::nullopt;
}

std::optional<double> Device::getScreenHeightInInch() const {
    if (android) return heightInches;
    return std::nullopt;
}

const Device& device() {
    return instance();
}
Device& deviceForUpdate() {
    return instance();
}
void resetDevice() {
    // Assigning in place keeps references handed out earlier valid; they see the defaults from
    // here on.
    instance() = Device{};
}

}  // namespace zirvo
