// Files of the device: LED channels and proximity sensors. RYX_SERVER_DEVICE_ROOT puts
// them below another folder (tests point it at a temporary one).
#pragma once

#include <string>

namespace ryx_server {

inline constexpr const char* LedBasePath = "/sys/class/leds/2.";
inline constexpr const char* F1SensorPath = "/sys/bus/iio/devices/iio:device1/in_proximity1_raw";
inline constexpr const char* F2SensorPath = "/sys/bus/iio/devices/iio:device1/in_proximity0_raw";

std::string devicePath(const std::string& fixedPath);

}  // namespace ryx_server
