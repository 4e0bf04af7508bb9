# Shared part of the MinGW-w64 toolchains. Expects ORZU_MINGW_TRIPLE.
set(CMAKE_C_COMPILER ${ORZU_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORZU_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORZU_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ORZU_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Everything we ship or test must run with system DLLs alone: the C and C++
# runtimes and winpthread are linked statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
