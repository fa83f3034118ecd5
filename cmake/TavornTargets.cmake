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
  # Calls between the library's own functions are bound when it is linked rather than looked
  # up when it is loaded, and it names only the libraries it uses.
  target_link_options(${target} PRIVATE -Wl,-O1 -Wl,--as-needed -Wl,-Bsymbolic-functions)
endfunction()

# tavorn_add_platform_archive(<shared target> LIBS ...)
# The same concern compiled again into the static archive <shared target>_archive, for the
# programs that run on their own and load no other binary of ours (tavorn-reg, sipboot): such
# a process holds the concern's state once all the same, and starts without loading and
# relocating our shared libraries and the C++ runtime. LIBS are what the archive needs in
# place of the shared library's links (the other concerns' archives, outside libraries).
function(tavorn_add_platform_archive shared)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_target_property(sources ${shared} SOURCES)
  add_library(${shared}_archive STATIC ${sources})
  target_include_directories(${shared}_archive
    PUBLIC ${CMAKE_SOURCE_DIR}/src
    PRIVATE $<TARGET_PROPERTY:${shared},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${shared}_archive
    PRIVATE $<TARGET_PROPERTY:${shared},COMPILE_DEFINITIONS>)
  target_link_libraries(${shared}_archive PUBLIC ${ARG_LIBS})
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
