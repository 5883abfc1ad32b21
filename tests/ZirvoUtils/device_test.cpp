/*
 * Checks the numbers derived from a screen and its system information: scales, density, size in
 * inches, the dp unit and the device id. Three of the tests call compute on a local Device with
 * hand-made system data, then read its fields and getters. The last one runs check on the shared
 * device and reads the outcome back through the log and the global accessor. In all of them the
 * height passed in is the shorter side, and the expected scales follow from it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "ZirvoUtils/device.h"

namespace {

// An empty dpi makes a phone that reports no density. The default API level, 28, lies above the
// level from which the device id needs a permission.
engine::SystemInfo androidPhone(std::optional<double> dpi, int apiLevel = 28) {
    engine::SystemInfo info;
    info.approximateDpi = dpi;
    info.androidApiLevel = apiLevel;
    return info;
}

class DeviceMetrics : public LibraryTest {};

}  // namespace

TEST_F(DeviceMetrics, PopupUnitFollowsTheDensityWhenTheScreenIsTallEnough) {
    struct Case {
        const char* name;
        double height;
        std::string environment;
        engine::SystemInfo info;
        std::optional<double> heightByPoint;
        double dp;
        double defaultDP;
    };
    // The unit is the density while the height in points is large enough, else height / 360: 1080
    // / 2 = 540 points keeps 2, but 600 / 2 = 300 is below 360 and gives 600 / 360. The default
    // unit is height / 360 whatever the density.
    const std::vector<Case> cases = {
        {"1080 at density 2", 1080, "device", androidPhone(320), 540, 2, 3},
        {"720 at density 2", 720, "device", androidPhone(320), 360, 2, 2},
        {"600 at density 2", 600, "device", androidPhone(320), 300, 600.0 / 360, 600.0 / 360},
        {"simulator at 640", 640, "simulator", engine::SystemInfo{}, 640 / 1.5, 1.5, 640.0 / 360},
        {"phone without density", 640, "device", androidPhone(std::nullopt), std::nullopt,
         640.0 / 360, 640.0 / 360},
        {"desktop", 640, "device", engine::SystemInfo{}, std::nullopt, 640.0 / 360, 640.0 / 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zirvo::Device d;
        d.compute(c.height * 1.5, c.height, "Android", c.environment, c.info);
        EXPECT_DOUBLE_EQ(d.deviceScale, c.height / 640);
        EXPECT_DOUBLE_EQ(d.resourceScale, c.height / 640);
        EXPECT_EQ(d.heightByPoint.has_value(), c.heightByPoint.has_value());
        if (c.heightByPoint) {
            EXPECT_DOUBLE_EQ(*d.heightByPoint, *c.heightByPoint);
        }
        EXPECT_DOUBLE_EQ(d.dp, c.dp);
        EXPECT_DOUBLE_EQ(d.defaultDP, c.defaultDP);
    }
}

TEST_F(DeviceMetrics, DensityIsTheSmallerOfTheTwoReportedOnes) {
    // The approximate 400 must give way to the axis values: min(420, 401) = 401. The sides of 3
    // and 4 inches give the diagonal of 5.
    auto info = androidPhone(400);
    info.horizontalDpi = 420;
    info.verticalDpi = 401;
    info.widthInches = 3;
    info.heightInches = 4;
    zirvo::Device d;
    d.compute(1920, 1080, "Android", "device", info);
    EXPECT_DOUBLE_EQ(*d.screenDPI, 401);
    EXPECT_DOUBLE_EQ(*d.screenDensity, 401.0 / 160);
    EXPECT_DOUBLE_EQ(*d.getScreenSizeInInch(), 5);
    EXPECT_DOUBLE_EQ(*d.getScreenHeightInInch(), 4);
    EXPECT_EQ(d.resolutionType, "hd");

    zirvo::Device small;
    small.compute(600, 400, "Linux", "device", {});
    EXPECT_EQ(small.resolutionType, "hd");
    EXPECT_FALSE(small.screenDensity.has_value());
    EXPECT_FALSE(small.getScreenSizeInInch().has_value());
}

TEST_F(DeviceMetrics, DeviceIdNeedsThePhonePermissionFromApiLevel23) {
    struct Case {
        int apiLevel;
        bool phone;
        bool expectId;
    };
    for (auto c : std::vector<Case>{
             {23, false, false}, {23, true, true}, {22, false, true}, {0, false, true}}) {
        SCOPED_TRACE(c.apiLevel);
        auto info = androidPhone(320, c.apiLevel);
        if (c.phone) info.grantedPermissions = {"Phone"};
        zirvo::Device d;
        d.compute(960, 640, "Android", "device", info);
        auto id = d.getDeviceId();
        EXPECT_EQ(id.has_value(), c.expectId);
        if (id) {
            EXPECT_EQ(*id, engine::System::get().deviceId());
        }
    }
}

TEST_F(DeviceMetrics, CheckLogsEveryNumberAndText) {
    zirvo::deviceForUpdate().check(1620, 1080);
    // First and last line are the same banner, so fewer than three lines would mean nothing was
    // logged between them.
    ASSERT_GE(logs.size(), 3u);
    EXPECT_EQ(logs.front(), "--------------device info-----------");
    EXPECT_EQ(logs.back(), "--------------device info-----------");
    EXPECT_TRUE(logged("nativeHeight=1080"));
    EXPECT_TRUE(logged("deviceScale=1.6875"));
    EXPECT_TRUE(logged("resolutionType=hd"));
    EXPECT_TRUE(logged("dp=3"));
    EXPECT_DOUBLE_EQ(zirvo::device().deviceScale, 1.6875);
}
