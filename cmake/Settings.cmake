# Compiler settings shared by every target.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

# The engine keeps addresses in 4-byte words: code, globals and literals must
# sit below 4 GB, so nothing is position independent.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
add_compile_options(-fno-pie)
add_link_options(-no-pie)

add_compile_options(
  -Wall -Wextra
  -fwrapv -fno-strict-aliasing
  -ffp-contract=off
  -msse2 -mfpmath=sse)

if(TARVEK_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(TARVEK_ASAN=1)
endif()

option(TARVEK_TSAN "Build with ThreadSanitizer" OFF)
if(TARVEK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(TARVEK_TSAN=1)
endif()

if(TARVEK_FUZZ)
  # The fuzz targets share the sanitizer build: every object is instrumented
  # for the fuzzer as well, and only the fuzz targets link its driver.
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARVEK_FUZZ needs clang (libFuzzer)")
  endif()
  if(NOT TARVEK_ASAN)
    message(FATAL_ERROR "TARVEK_FUZZ needs TARVEK_ASAN (the fuzz targets run under the sanitizers)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Debug information names files relative to the source root, so that objects
# compiled in one checkout are reused by another (the compiler cache hashes
# paths relative to the root) and a stack walk still names the files.
add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)

# The LLVM linker, where there is one, links the many test and tool programs
# several times faster than the default one.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" TARVEK_HAVE_LLD)
if(TARVEK_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()
