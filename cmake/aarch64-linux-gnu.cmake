# 64-bit ARM Linux (Debian's arm64), built with g++-aarch64-linux-gnu; the
# tests run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(crossTarget aarch64-linux-gnu)
set(crossEmulator qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
