# One static library per folder of src/, made of every source below it, and
# one test executable per folder of tests/.
set(TARVEK_SUBSYSTEMS "" CACHE INTERNAL "")

# The engine's own sources can be compiled in batches as the test files are
# (below): the headers every file of a library includes are then parsed once
# per batch instead of once per file. A change to one file recompiles its
# whole batch, so the default (0) keeps one object per file. A batch needs
# the file-local names (anonymous namespaces, static functions, file-scope
# constants, aliases, macros) of its files to be distinct; many files of the
# engine still share such names (Refs, V, kLayout, kRows, kNone ...), so the
# setting is for trying a library at a time. The stand-ins of pending.cpp keep
# objects of their own: the symbol check lists them per file.
set(TARVEK_ENGINE_BATCH 0 CACHE STRING "Engine source files per compiled batch (0: one by one)")

function(tarvek_engine_batches out name)
  set(single ${ARGN})
  list(FILTER single INCLUDE REGEX "/pending\\.cpp$|\\.c$")
  set(batched ${ARGN})
  if(single)
    list(REMOVE_ITEM batched ${single})
  endif()
  list(LENGTH batched n)
  if(TARVEK_ENGINE_BATCH LESS 2 OR n LESS 2)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  # Files of one folder share helper names most often, so a batch takes
  # every k-th file of the library rather than neighbours.
  list(SORT batched)
  math(EXPR count "(${n} + ${TARVEK_ENGINE_BATCH} - 1) / ${TARVEK_ENGINE_BATCH}")
  math(EXPR last "${count} - 1")
  math(EXPR lastfile "${n} - 1")
  set(batches "")
  foreach(b RANGE ${last})
    set(content "")
    foreach(i RANGE ${b} ${lastfile} ${count})
      list(GET batched ${i} src)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
      string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    set(file ${CMAKE_BINARY_DIR}/batches/${name}_engine_${b}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
    list(APPEND batches ${file})
  endforeach()
  set(${out} ${batches} ${single} PARENT_SCOPE)
endfunction()

# EXCLUDE names sources of the folder that belong to no library (the
# executables' own entry points).
function(tarvek_add_subsystem name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.c)
  foreach(ex ${arg_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/src/${name}/${ex})
  endforeach()
  if(NOT srcs)
    # A folder with nothing yet still gives a (empty) library.
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  tarvek_engine_batches(srcs ${name} ${srcs})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(TARVEK_ENGINE_BATCH GREATER 1)
    # The batches name their sources relative to the source root.
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  endif()
  if(NOT name STREQUAL "platform")
    target_link_libraries(${name} PUBLIC platform)
  endif()
  set(TARVEK_SUBSYSTEMS ${TARVEK_SUBSYSTEMS} ${name} CACHE INTERNAL "")
endfunction()

# The whole engine as one link item. The subsystems call each other in both
# directions, so the linker rescans the group until every symbol is found.
function(tarvek_finish_subsystems)
  list(JOIN TARVEK_SUBSYSTEMS "," group)
  add_library(engine_all INTERFACE)
  target_link_libraries(engine_all INTERFACE "$<LINK_GROUP:RESCAN,${group}>")
endfunction()

# Test code is compiled with light optimisation in the optimised build: the
# engine it calls stays fully optimised, the test files compile twice as fast.
function(tarvek_test_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
  if(TARVEK_FUZZ)
    # In the sanitizer build that also holds the fuzz targets, test code keeps
    # the sanitizers but is neither optimised nor instrumented for the fuzzer:
    # it is most of what that build compiles, and the fuzzer never runs it.
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# Test files are compiled in batches: each batch is one translation unit that
# includes a few test files, so the test framework's templates are compiled
# once per batch instead of once per file. File-local names of test files
# must therefore be unique within their folder (a file's helpers live in a
# namespace named after the file). TARVEK_TEST_BATCH=1 compiles them one by
# one. The batch files name their sources relative to the source root, so
# that another checkout of the same sources reuses the compiler cache.
set(TARVEK_TEST_BATCH 8 CACHE STRING "Test files per compiled batch")

# 0: every test case is a test of its own (one process each). N: every test
# program runs as N tests, each a process that runs its share of the cases.
set(TARVEK_TEST_SHARDS 0 CACHE STRING "Processes per test program (0: one per case)")

function(tarvek_batch_sources out name)
  tarvek_batch_sources_by(${out} ${name} ${TARVEK_TEST_BATCH} ${ARGN})
  set(${out} ${${out}} PARENT_SCOPE)
endfunction()

# The batching itself: SIZE files per batch, in path order (files of one
# folder land together). A size below 2 keeps the files as they are.
function(tarvek_batch_sources_by out name size)
  if(size LESS 2)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(batches "")
  set(content "")
  set(count 0)
  set(index 0)
  list(SORT ARGN)
  foreach(src ${ARGN} "")
    if(src)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
      string(APPEND content "#include \"${rel}\"\n")
      math(EXPR count "${count} + 1")
    endif()
    if(count EQUAL size OR (NOT src AND count GREATER 0))
      set(file ${CMAKE_BINARY_DIR}/batches/${name}_${index}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
      list(APPEND batches ${file})
      math(EXPR index "${index} + 1")
      set(content "")
      set(count 0)
    endif()
  endforeach()
  set(${out} ${batches} PARENT_SCOPE)
endfunction()

# OpenAL Soft reads its settings once per process: a test program whose
# cases share a process (the sanitizer build's shards) opens its devices on
# OpenAL's null output unless a case says otherwise before the first open (a
# sound card, or its absence, must never decide what a test sees).
set(TARVEK_TEST_SOUND "ALSOFT_DRIVERS=null;ALSOFT_LOGLEVEL=0")

# The sanitizer runtime of this clang reads the dynamic TLS blocks of loaded
# libraries (the GL driver's, the sound library's) from its own record of
# __tls_get_addr calls, which with this C library may hold a bogus range:
# the leak check at a process's exit then sometimes crashes ("Tracer caught
# signal 11") after every test passed. The engine's own thread-local data is
# static, and the whole sanitizer suite runs without that record with no
# leak reported.
set(TARVEK_TEST_SANITIZER "")
if(TARVEK_ASAN)
  set(TARVEK_TEST_SANITIZER "ASAN_OPTIONS=intercept_tls_get_addr=0")
endif()

function(tarvek_add_tests)
  set(test_pch OFF)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(test_pch ON)
  endif()
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  if(support)
    add_library(test_support STATIC ${support})
    target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tools)
    target_link_libraries(test_support PUBLIC engine_all tools_lib GTest::gtest)
    # The test framework's headers are parsed once, not once per test file.
    # Not with clang: its precompiled header holds the checkout's absolute
    # path, so the compiler cache could not reuse any test object in another
    # checkout (a batch of test files parses the headers once anyway).
    if(test_pch)
      target_precompile_headers(test_support PRIVATE
        <gtest/gtest.h> <algorithm> <cmath> <cstdlib> <cstring> <functional>
        <memory> <string> <vector>)
    endif()
    tarvek_test_flags(test_support)
  endif()
  foreach(dir ${dirs})
    get_filename_component(sub ${dir} NAME)
    if(NOT IS_DIRECTORY ${dir} OR sub STREQUAL "support")
      continue()
    endif()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT srcs)
      continue()
    endif()
    tarvek_batch_sources(srcs ${sub}_tests ${srcs})
    add_executable(${sub}_tests ${srcs})
    target_include_directories(${sub}_tests PRIVATE
      ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tools ${CMAKE_SOURCE_DIR})
    target_link_libraries(${sub}_tests PRIVATE engine_all tools_lib GTest::gtest GTest::gtest_main)
    tarvek_test_flags(${sub}_tests)
    if(TARGET test_support)
      target_link_libraries(${sub}_tests PRIVATE test_support)
      if(test_pch)
        target_precompile_headers(${sub}_tests REUSE_FROM test_support)
      endif()
    endif()
    # End-to-end tests run the real executables: build them first.
    add_dependencies(${sub}_tests tarvek_programs)
    if(TARVEK_TEST_SHARDS GREATER 0)
      # A few processes per program, each running its share of the cases:
      # a sanitizer build pays about half a CPU-second to start a process.
      math(EXPR last "${TARVEK_TEST_SHARDS} - 1")
      foreach(shard RANGE ${last})
        add_test(NAME ${sub}_tests.shard${shard} COMMAND ${sub}_tests)
        set_tests_properties(${sub}_tests.shard${shard} PROPERTIES LABELS ${sub}
          ENVIRONMENT "TARVEK_BIN_DIR=${CMAKE_BINARY_DIR}/bin;GTEST_TOTAL_SHARDS=${TARVEK_TEST_SHARDS};GTEST_SHARD_INDEX=${shard};${TARVEK_TEST_SOUND};${TARVEK_TEST_SANITIZER}")
      endforeach()
    else()
      # One process per case here: each case sets the sound output it needs.
      gtest_discover_tests(${sub}_tests
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${sub} ENVIRONMENT "TARVEK_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${TARVEK_TEST_SANITIZER}")
    endif()
  endforeach()
endfunction()
