# Helpers shared by every folder's CMakeLists.txt.

set(ZV_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/resources)

# zv_add_library(name [SOURCES ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose folder is its include root's subfolder: code includes
# "platform/foundation/NSTimer.h", "vehicle/link/ZVRobotAdaptor.h" and so on.
# Without sources (headers only, for now) it is an interface library whose
# PUBLIC_LIBS and PRIVATE_LIBS both pass to its users.
function(zv_add_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(L_SOURCES)
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_PUBLIC_LIBS} ${L_PRIVATE_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZV_LIBRARIES ${name})
endfunction()

# zv_add_test(name SOURCES ... LIBS ...)
# One GoogleTest binary, run by CTest. tests/harness gives main(), the virtual
# clock and a fresh data folder per test case. A test named <library>_tests
# tests that library and may link only it and what lies below it (checked by
# zv_check_library_order).
function(zv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zv_test_support GTest::gmock GTest::gtest)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZV_RESOURCE_DIR=${ZV_RESOURCE_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp"
    TIMEOUT 900)
  set_property(GLOBAL APPEND PROPERTY ZV_TESTS ${name})
endfunction()

# zv_add_benchmark(name SOURCES ... LIBS ...)
# A Google Benchmark binary: built with the project, run by hand, never by CTest.
function(zv_add_benchmark name)
  if(NOT ZV_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/LibraryOrder.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/BuildSpeed.cmake)

# zv_add_fuzzer(name SOURCES ... [LIBS ...] [SEEDS dir])
# A libFuzzer target, built only by clang (scripts/test with ZV_CLANG=1). The
# sources it names are compiled with the fuzzer's coverage and ASan/UBSan;
# CTest runs it for ZV_FUZZ_SECONDS (label "fuzz"), new inputs kept in the
# build tree, starting from the seed folder when given.
set(ZV_FUZZ_SECONDS 10 CACHE STRING "Seconds each fuzzer runs under CTest")
# "fuzzers" builds every fuzzer alone, so CI can fuzz without building the tree twice.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT TARGET fuzzers)
  add_custom_target(fuzzers)
endif()
function(zv_add_fuzzer name)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  cmake_parse_arguments(F "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_dependencies(fuzzers ${name})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${ZV_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                                ${corpus} ${F_SEEDS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endfunction()
