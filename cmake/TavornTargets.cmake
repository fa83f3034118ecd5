# Helpers that keep the per-folder CMakeLists short and alike.

# tavorn_add_test(<name> SOURCES ... LIBS ... [TIMEOUT seconds])
# A GoogleTest program whose cases become ctest tests. Each case runs on Qt's offscreen
# platform in a fresh HOME and XDG folders of its own (cmake/run-isolated.sh).
function(tavorn_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TAVORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             TAVORN_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Every run (discovery and each test case) goes through run-isolated.sh.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/run-isolated.sh)
  if(ARG_TIMEOUT)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# tavorn_add_fuzzer(<name> SOURCES ... LIBS ...)
# A libFuzzer target; scripts/test runs every one of them for a bounded time.
function(tavorn_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  add_dependencies(fuzzers ${name})
endfunction()

# tavorn_add_bench(<name> SOURCES ... LIBS ...)
function(tavorn_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE TAVORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

# tavorn_add_platform_library(<target> OUTPUT_NAME <file name> SOURCES ...)
# One concern of the platform layer as a shared library: whatever state the concern keeps
# for the process (the window system, the registry connection, the panel host's requests)
# exists once however many binaries of a process link it. It resolves every symbol through
# the libraries it links, so its links are the real graph.
function(tavorn_add_platform_library target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(NOT TAVORN_SANITIZE AND NOT TAVORN_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
