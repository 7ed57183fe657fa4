# 32-bit x86 Linux with the machine's g++ (-m32, Debian's multiarch i386 libraries). The maths
# runs in SSE2 registers: x87's wider registers would round differently. Programs run under
# qemu-i386, as some kernels are built without 32-bit support.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
find_program(ORVO_UI_I386_EMULATOR qemu-i386 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVO_UI_I386_EMULATOR})
