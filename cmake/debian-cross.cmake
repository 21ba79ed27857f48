# Cross-building for a Debian architecture with Debian's cross compilers (g++-<triplet>):
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/debian-cross.cmake -DDEBIAN_ARCH=arm64
# The tests then run under qemu-user (package qemu-user) with the target's libraries from
# /usr/<triplet>; i386 runs natively on an x86-64 host (packages libc6-i386, lib32stdc++6).

# Debian architecture, GNU triplet, CMAKE_SYSTEM_PROCESSOR, qemu-user's name for it.
set(_debian_arches
  amd64    x86_64-linux-gnu           x86_64   x86_64
  arm64    aarch64-linux-gnu          aarch64  aarch64
  armel    arm-linux-gnueabi          arm      arm
  armhf    arm-linux-gnueabihf        arm      arm
  i386     i686-linux-gnu             i686     i386
  mips64el mips64el-linux-gnuabi64    mips64   mips64el
  ppc64el  powerpc64le-linux-gnu      ppc64le  ppc64le
  riscv64  riscv64-linux-gnu          riscv64  riscv64
  s390x    s390x-linux-gnu            s390x    s390x)

# try_compile projects read this file again and must see the same architecture.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEBIAN_ARCH)
list(FIND _debian_arches "${DEBIAN_ARCH}" _at)
math(EXPR _rem "${_at} % 4")
if(NOT DEBIAN_ARCH OR _at EQUAL -1 OR NOT _rem EQUAL 0)
  message(FATAL_ERROR "DEBIAN_ARCH must be one of: amd64 arm64 armel armhf i386 mips64el ppc64el riscv64 s390x")
endif()
math(EXPR _i "${_at} + 1")
list(GET _debian_arches ${_i} _triplet)
math(EXPR _i "${_at} + 2")
list(GET _debian_arches ${_i} CMAKE_SYSTEM_PROCESSOR)
math(EXPR _i "${_at} + 3")
list(GET _debian_arches ${_i} _qemu)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# An x86-64 kernel runs 32-bit x86 programs itself; any other target needs the emulator.
if(CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64" AND _qemu MATCHES "^(x86_64|i386)$")
  set(CMAKE_CROSSCOMPILING_EMULATOR "")
else()
  find_program(_qemu_bin qemu-${_qemu} NO_CMAKE_FIND_ROOT_PATH)
  # The libraries come from the cross compiler's tree first: where the target's multiarch C
  # library is installed as well (libc6-dev:arm64, for a package's cross build), its loader
  # would otherwise take that libc, of another build than itself, from /lib/<triplet>.
  if(_qemu_bin)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${_qemu_bin} -L /usr/${_triplet} -E LD_LIBRARY_PATH=/usr/${_triplet}/lib)
  endif()
endif()
