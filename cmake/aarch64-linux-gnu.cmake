# Cross build for aarch64 Linux with Debian's g++-aarch64-linux-gnu, over the
# arm64 libraries of Debian's multiarch (libedit, LAPACKE, OpenBLAS,
# GoogleTest in /usr/lib/aarch64-linux-gnu). The programs run here under
# qemu-user: CMake runs the test executables through it, and so does
# tools/check-aarch64 for the programs that the tests start.
#
#   cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Only arm64 libraries: the host's own are in /usr/lib/x86_64-linux-gnu and
# never on this path, and the cross compiler's headers come first.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
find_program(GAUSSCO1_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GAUSSCO1_QEMU_AARCH64})
