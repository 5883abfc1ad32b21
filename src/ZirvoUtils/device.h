#pragma once
// The device metrics, computed once at start-up from the content size and what
// the system reports, and never refreshed (a resize changes `config` of
// Application instead).
//
// The Android road (densities, the phone permission of the device id) is
// taken when the system reports an Android API level.
#include <optional>
#include <string>

#include "engine/system/System.h"

namespace zirvo {

class Device {
  public:
    double nativeWidth = 960, nativeHeight = 640;
    double deviceScale = 1;    // nativeHeight / 640: the unit of the 960 x 640 design
    double resourceScale = 1;  // nativeHeight / 640: the scale of images when made
    std::string resolutionType = "hd";
    std::string environment = "device";  // "simulator" or "device"
    std::string platformName;
    std::optional<double> screenDPI;      // Android only
    std::optional<double> screenDensity;  // screenDPI / 160; 1.5 in the simulator
    double dp = 640.0 / 360;              // the unit of popups and dialogs
    double defaultDP = 640.0 / 360;       // 3 x nativeHeight / 1080

    // Kept as the library has always computed them; nothing reads them.
    double deviceScaleX = 1;
    bool isIpad = false;
    double ratio = 1.5;
    double defaultRatio = 1.5;
    double ratioScale = 1;
    std::optional<double> widthInches, heightInches, screenSize;
    std::optional<double> widthByPoint, heightByPoint;

    // Set when the system reports an Android API level.
    bool android = false;
    int androidApiLevel = 0;
    bool phonePermission = false;

    // Computes every field from the content size and the system's report.
    void compute(double contentWidth, double contentHeight, const std::string& platform,
                 const std::string& environmentName, const engine::SystemInfo& info);
    // compute() from the engine's System, then logs every number and text.
    void check(double contentWidth, double contentHeight);

    // The system's device id; on Android from API level 23 only with the
    // "Phone" permission, else nothing.
    std::optional<std::string> getDeviceId() const;
    // Diagonal and height of the screen in inches, where known.
    std::optional<double> getScreenSizeInInch() const;
    std::optional<double> getScreenHeightInInch() const;

  private:
    std::string architecture_, model_;
};

// The process-wide metrics (the design size until the library entry runs).
const Device& device();
Device& deviceForUpdate();
void resetDevice();

}  // namespace zirvo
