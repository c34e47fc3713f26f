# 32-bit ARM Linux with hardware floating point (Debian's armhf, as on a
# Raspberry Pi), built with g++-arm-linux-gnueabihf; the tests run under
# qemu-user.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(crossTarget arm-linux-gnueabihf)
set(crossEmulator qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
