# Cross-building for Linux on another processor with Debian's cross compilers
# (g++-<target>), included by the toolchain files of the targets, which set:
#   CMAKE_SYSTEM_PROCESSOR  the target's processor
#   crossTarget             the GNU triplet, the compilers' prefix
#   crossEmulator           qemu-user for a target this machine cannot run
#                           natively; empty where it can (i386 on x86-64)
# The tests run through CMAKE_CROSSCOMPILING_EMULATOR, and the test support
# starts the programs through it too, so that nothing depends on the
# machine's binfmt_misc. tools/install-build-deps.sh --cross installs it all.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${crossTarget}-gcc)
set(CMAKE_CXX_COMPILER ${crossTarget}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${crossTarget})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(crossEmulator)
  find_program(QEMU_USER ${crossEmulator} NO_CMAKE_FIND_ROOT_PATH)
  if(QEMU_USER)
    # -L: where the emulator finds the target's dynamic loader and libraries.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_USER} -L /usr/${crossTarget})
  else()
    message(WARNING "No ${crossEmulator} found: the tests of this build cannot run here. "
                    "tools/install-build-deps.sh --cross installs it.")
  endif()
endif()
