# cmake -DTARVEX_CHECKS=<cmake/TarvexChecks.cmake> -DSOURCE_ROOT=<src> -P DeviceAccessCheck.cmake
# The program's own sources as they stand: no widget or adapter asks the SDK's registry for a
# spectrometer by name, and no widget reaches the registry or a device itself in any spelling.
cmake_minimum_required(VERSION 3.20)
if(NOT TARVEX_CHECKS OR NOT SOURCE_ROOT)
  message(FATAL_ERROR "-DTARVEX_CHECKS=<path of TarvexChecks.cmake> and -DSOURCE_ROOT=<src> are needed")
endif()
include("${TARVEX_CHECKS}")
tarvex_check_device_access("${SOURCE_ROOT}")
tarvex_check_widget_device_reach("${SOURCE_ROOT}")
