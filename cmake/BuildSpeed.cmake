# What keeps the build quick as the screens arrive: ccache when it is installed,
# lld when there is one, test sources compiled without optimisation (the code
# they test keeps its flags) and, with GCC, the standard, JSON and GoogleTest
# headers precompiled once for each kind of target and reused by all of that
# kind. Each target's sources are compiled eight to a translation unit (a unity
# build): the standard and JSON templates every file instantiates are then
# compiled once for eight files. docs/architecture.md ("Build") gives the figures.

option(ZV_PRECOMPILED_HEADERS "Precompile the standard, JSON and GoogleTest headers (GCC)" ON)
option(ZV_UNITY_BUILD "Compile each target's sources eight to a translation unit" ON)
set(ZV_USE_PCH OFF)
if(ZV_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ZV_USE_PCH ON)
endif()

if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(ZV_CCACHE_PROGRAM ccache)
  if(ZV_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ZV_CCACHE_PROGRAM})
  endif()
endif()

# A precompiled header differs byte for byte each time it is built, so ccache
# is told to take a checksum of what went into it (written below, beside each
# one) instead of hashing it; with that, objects built on it are shared
# between build folders and checkouts like any other.
find_program(ZV_ENV_PROGRAM env)
if(ZV_USE_PCH AND ZV_ENV_PROGRAM AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$"
   AND NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "CCACHE_SLOPPINESS")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZV_ENV_PROGRAM}
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,pch_external_checksum"
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZV_HAVE_LLD)
if(ZV_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

set(ZV_PCH_HEADERS
  <algorithm> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <deque> <functional> <map>
  <memory> <mutex> <optional> <set> <string> <string_view> <unordered_map> <utility> <vector>
  <nlohmann/json.hpp>)
set(ZV_PCH_TEST_HEADERS <gmock/gmock.h> <gtest/gtest.h>)

# One donor a kind: plain, position-independent (what links Qt compiles with
# -fPIC), and the same two for tests (GoogleTest, no optimisation).
function(_zv_pch_donor name)
  cmake_parse_arguments(D "PIC;TESTS" "" "" ${ARGN})
  file(WRITE ${CMAKE_BINARY_DIR}/zv_pch/${name}.cpp "// The precompiled headers are built with this file.\n")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/zv_pch/${name}.cpp)
  set(headers ${ZV_PCH_HEADERS})
  if(D_TESTS)
    target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest)
    target_compile_options(${name} PRIVATE -O0)
    list(APPEND headers ${ZV_PCH_TEST_HEADERS})
  endif()
  if(D_PIC)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_precompile_headers(${name} PRIVATE ${headers})

  # The checksum ccache reads instead of the header's bytes: the compiler, the
  # flags and the headers' versions, nothing that names a folder.
  get_target_property(options ${name} COMPILE_OPTIONS)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  string(SHA256 sum "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_CXX_FLAGS} \
${CMAKE_CXX_FLAGS_${config}} ${options} ${ARGN} ${headers} json ${nlohmann_json_VERSION} gtest ${GTest_VERSION}")
  file(WRITE ${CMAKE_BINARY_DIR}/CMakeFiles/${name}.dir/cmake_pch.hxx.gch.sum "${sum}\n")
endfunction()

if(ZV_USE_PCH)
  _zv_pch_donor(zv_pch)
  _zv_pch_donor(zv_pch_pic PIC)
  _zv_pch_donor(zv_pch_tests TESTS)
  _zv_pch_donor(zv_pch_tests_pic TESTS PIC)
endif()

# Sources that share a file-local name with a neighbour in their batch are
# compiled on their own (paths from the repository root).
include(${CMAKE_CURRENT_LIST_DIR}/UnityAlone.cmake)

function(_zv_unity target sources)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # GCC spares types of a file's own anonymous namespace only in the main file;
  # batched, every source is an included one.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${dir})
    file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${absolute})
    get_filename_component(folder ${path} DIRECTORY)
    if(path IN_LIST ZV_UNITY_ALONE OR "${folder}/" IN_LIST ZV_UNITY_ALONE)
      set_source_files_properties(${absolute} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

function(_zv_all_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _zv_all_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once every folder has declared its targets: a target that links
# GoogleTest compiles without optimisation, every C++ target is a unity build,
# and with GCC every one reuses the precompiled headers of its kind.
function(zv_speed_up_targets)
  _zv_all_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" OR target MATCHES "^zv_pch")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(NOT sources MATCHES "\\.cpp")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    set(tests OFF)
    set(pic OFF)
    if(links MATCHES "GTest::")
      set(tests ON)
      target_compile_options(${target} PRIVATE -O0)
    endif()
    if(links MATCHES "Qt6::")
      set(pic ON)
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options MATCHES "fsanitize=fuzzer")
      continue()
    endif()
    if(ZV_UNITY_BUILD)
      _zv_unity(${target} "${sources}")
    endif()
    if(NOT ZV_USE_PCH)
      continue()
    endif()
    set(donor zv_pch)
    if(tests)
      string(APPEND donor _tests)
    endif()
    if(pic)
      string(APPEND donor _pic)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endforeach()
endfunction()
