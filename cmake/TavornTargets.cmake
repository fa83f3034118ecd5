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
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers
                                           INSTALL_RPATH "$ORIGIN/../bin")
  add_dependencies(fuzzers ${name})
endfunction()

# tavorn_add_bench(<name> SOURCES ... LIBS ...)
function(tavorn_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE TAVORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks
                                           INSTALL_RPATH "$ORIGIN/../bin")
endfunction()

# tavorn_add_platform_library(<target> SOURCES ...)
# One concern of the platform layer. Its code, <target>_objects, goes into the layer's one
# shared library, libtavorn-platform.so (src/platform/CMakeLists.txt): whatever state a concern
# keeps for the process (the window system, the registry connection, the panel host's requests)
# exists once however many binaries of a process use it, and a process maps one library for
# the whole layer. <target> stands for that library where a concern is used; the concern's own
# compile settings and outside libraries are given to <target>_objects.
function(tavorn_add_platform_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${target}_objects OBJECT ${ARG_SOURCES})
  target_include_directories(${target}_objects PUBLIC ${CMAKE_SOURCE_DIR}/src)
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} INTERFACE tavorn_platform_shared)
  set_property(GLOBAL APPEND PROPERTY TAVORN_PLATFORM_CONCERNS ${target}_objects)
endfunction()

# tavorn_add_platform_archive(<concern target> LIBS ...)
# The same concern compiled again into the static archive <concern target>_archive, for the
# programs that run on their own and load no other binary of ours (tavorn-reg, sipboot): such
# a process holds the concern's state once all the same, and starts without loading and
# relocating our shared library and the C++ runtime. LIBS are what the archive needs in
# place of the shared library's links (the other concerns' archives, outside libraries).
function(tavorn_add_platform_archive concern)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_target_property(sources ${concern}_objects SOURCES)
  add_library(${concern}_archive STATIC ${sources})
  target_include_directories(${concern}_archive
    PUBLIC ${CMAKE_SOURCE_DIR}/src
    PRIVATE $<TARGET_PROPERTY:${concern}_objects,INCLUDE_DIRECTORIES>)
  target_compile_definitions(${concern}_archive
    PRIVATE $<TARGET_PROPERTY:${concern}_objects,COMPILE_DEFINITIONS>)
  target_link_libraries(${concern}_archive PUBLIC ${ARG_LIBS})
endfunction()

# tavorn_link_standalone(<program>)
# A program linked with the archives above: it links the C++ runtime in as well, so it loads
# only the C library and the outside C libraries it uses. Sanitizer and fuzz builds keep the
# shared runtime their instrumentation expects.
function(tavorn_link_standalone program)
  target_link_options(${program} PRIVATE -Wl,--as-needed)
  if(NOT TAVORN_SANITIZE AND NOT TAVORN_FUZZ)
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
