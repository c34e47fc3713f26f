# 64-bit big-endian IBM Z Linux (Debian's s390x), built with
# g++-s390x-linux-gnu; the tests run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(crossTarget s390x-linux-gnu)
set(crossEmulator qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
