# 32-bit x86 Linux (Debian's i386), built with g++-i686-linux-gnu; an x86-64
# machine runs the tests natively.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(crossTarget i686-linux-gnu)
set(crossEmulator "")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
