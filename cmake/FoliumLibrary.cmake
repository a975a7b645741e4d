# Precompiled headers: the standard headers nearly every file includes (and GoogleTest for
# the test binaries) are compiled once and reused by every library and every test binary,
# whose flags all match, instead of being parsed again for each of several hundred files. A
# library that names more headers of its own (PCH <headers>...) gets its own compiled header.
option(FOLIUM_PCH "Precompile the widely included headers" OFF)
# A library that says UNITY_TESTS has its test files compiled in batches of a few per
# translation unit: each test file spends most of its compile time instantiating the same
# templates of the headers it shares with its neighbours, and a batch pays for them once.
# Its test files then give their file-local helpers names of their own: two files of one
# batch share one anonymous namespace. UNITY_SOURCES does the same for the library's own
# sources, whose file-local names then differ too.
option(FOLIUM_UNITY_TESTS "Compile the test files of libraries that allow it in batches" ON)
set(FOLIUM_UNITY_TESTS_BATCH 8 CACHE STRING "Test files per batch when FOLIUM_UNITY_TESTS is on")
set(FOLIUM_PCH_STD <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <cstring> <expected>
    <functional> <limits> <map> <memory> <mutex> <optional> <set> <span> <string>
    <string_view> <unordered_map> <utility> <variant> <vector>)
if(FOLIUM_PCH)
  set(folium_pch_src ${CMAKE_BINARY_DIR}/folium_pch.cpp)
  if(NOT EXISTS ${folium_pch_src})
    file(WRITE ${folium_pch_src} "// Compiles the shared precompiled headers; holds no code.\n")
  endif()
  add_library(folium_pch_libs STATIC ${folium_pch_src})
  target_link_libraries(folium_pch_libs PRIVATE folium_warnings)
  target_precompile_headers(folium_pch_libs PRIVATE ${FOLIUM_PCH_STD})
  if(FOLIUM_BUILD_TESTS)
    add_library(folium_pch_tests STATIC ${folium_pch_src})
    target_link_libraries(folium_pch_tests PRIVATE GTest::gtest GTest::gmock folium_warnings)
    target_precompile_headers(folium_pch_tests PRIVATE ${FOLIUM_PCH_STD} <gtest/gtest.h>)
  endif()
endif()

# A batch of the screens' or the session's files takes up to 2.7 GB of memory to compile
# under the sanitizers; a build running a job per processor ran out of memory with ten of
# them at once. Those batches go through a pool sized by the machine's memory, while every
# other file keeps the build's own parallelism.
# The Makefile passes the memory a control group leaves the build, which the host's figure
# does not show.
set(FOLIUM_MEMORY_MIB "" CACHE STRING "Memory the build may use, in MiB (the machine's when empty)")
if(FOLIUM_MEMORY_MIB)
  set(folium_memory_mib ${FOLIUM_MEMORY_MIB})
else()
  cmake_host_system_information(RESULT folium_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
endif()
math(EXPR folium_heavy_jobs "${folium_memory_mib} / 5120")
if(folium_heavy_jobs LESS 1)
  set(folium_heavy_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS folium_heavy=${folium_heavy_jobs})

# A test binary runs once per test suite, so its start-up counts hundreds of times: linked
# as a position-dependent executable it needs none of the start-up relocations of a large
# position-independent one (a screens' test binary started in half the time). Only test
# binaries: the program itself keeps address-space randomisation.
#
# A test binary's own files are compiled without optimisation in the sanitizer and
# debugging builds: a test spends its time in the libraries it calls, which keep their
# level, and a batch of the screens' tests compiles in half the time at -O0.
#
# Under the sanitizers a test's own files leave out the checks of null and misaligned
# pointers and of dynamic types: at -O0 they guard nearly every access and call of the
# assertion macros' code and took a quarter of a batch's compile time, while a null access
# still stops the test through the address sanitizer. The libraries' own files, which read
# the hostile files, keep every check.
function(folium_test_executable target)
  target_link_options(${target} PRIVATE -no-pie)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  if(FOLIUM_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=alignment,null,vptr)
  endif()
endfunction()

# folium_batched(<target> [<files per batch>])
#
# Compiles the target's files a batch at a time when FOLIUM_UNITY_TESTS is on, by default
# FOLIUM_UNITY_TESTS_BATCH to a batch.
function(folium_batched target)
  if(NOT FOLIUM_UNITY_TESTS)
    return()
  endif()
  set(batch ${FOLIUM_UNITY_TESTS_BATCH})
  if(ARGC GREATER 1)
    set(batch ${ARGV1})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
endfunction()

# folium_test_suites(<target> [TIMEOUT <s>])
#
# One CTest test per GoogleTest suite of a test binary, found when CTest starts (the
# binary lists its cases then, so a new test needs no CMake run). A process per suite
# rather than per case: under the sanitizers every test process pays for starting and for
# the leak scan at exit, which over some 1,400 cases was a large share of the tests' time.
# A failing case still names itself in the output CTest shows.
set(FOLIUM_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuitesList.cmake)
set(FOLIUM_LONG_TESTS_FILE ${CMAKE_CURRENT_LIST_DIR}/LongTests.cmake)
include(${FOLIUM_LONG_TESTS_FILE})
function(folium_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS [==[$<TARGET_FILE:${target}>]==])
  if(NOT EXISTS [==[${suites_file}]==] OR
     NOT [==[${suites_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR
     NOT [==[${suites_file}]==] IS_NEWER_THAN [==[${FOLIUM_TEST_SUITES_SCRIPT}]==] OR
     NOT [==[${suites_file}]==] IS_NEWER_THAN [==[${FOLIUM_LONG_TESTS_FILE}]==])
    set(TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
    set(TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(TEST_TIMEOUT ${ARG_TIMEOUT})
    set(SUITES_FILE [==[${suites_file}]==])
    include([==[${FOLIUM_TEST_SUITES_SCRIPT}]==])
  endif()
  include([==[${suites_file}]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# folium_library(<target> [UNITY_TESTS] [UNITY_SOURCES] [UNITY_BATCH <files>] [HEAVY]
#                [HEADERS_BY_PATH] [DEPS <public deps>...] [PRIVATE_DEPS <deps>...]
#                [TEST_DEPS <deps>...] [PCH <headers>...] [EXCLUDE <sources under src/>...])
#
# UNITY_BATCH overrides FOLIUM_UNITY_TESTS_BATCH for a library whose shared headers cost
# more than the files themselves: the screens' and the session's files and tests share so
# many headers and their templates that two batches of sixteen merged into one of
# thirty-two compiled in two thirds of the time (a batch of thirty-two screens' tests takes
# about 3 GB, within a heavy job's share). HEAVY compiles the library's and its tests' files through the
# memory-sized pool above. HEADERS_BY_PATH lets the library and its tests name a private
# header by its path from the library's root ("src/objects.hpp", "tests/fixtures.hpp"),
# as a header whose bare name another library's header also has must be named.
#
# One library = one static target built from src/*.cpp with its public headers in
# include/folium/<area>/, and one test binary built from tests/*.cpp. Sources are
# globbed so that adding a file never needs a CMake edit. EXCLUDE keeps sources that
# another target of the library's directory builds (a module loaded at run time) out of
# the static library.
function(folium_library target)
  cmake_parse_arguments(ARG "UNITY_TESTS;UNITY_SOURCES;HEAVY;HEADERS_BY_PATH" "UNITY_BATCH"
                        "DEPS;PRIVATE_DEPS;TEST_DEPS;PCH;EXCLUDE" ${ARGN})
  if(NOT ARG_UNITY_BATCH)
    set(ARG_UNITY_BATCH ${FOLIUM_UNITY_TESTS_BATCH})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/src/${excluded})
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                               PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    if(ARG_HEADERS_BY_PATH)
      target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS} folium_warnings)
    if(ARG_UNITY_SOURCES)
      folium_batched(${target} ${ARG_UNITY_BATCH})
    endif()
    if(ARG_HEAVY)
      set_target_properties(${target} PROPERTIES JOB_POOL_COMPILE folium_heavy)
    endif()
    if(FOLIUM_PCH AND ARG_PCH)
      target_precompile_headers(${target} PRIVATE ${FOLIUM_PCH_STD} ${ARG_PCH})
    elseif(FOLIUM_PCH)
      target_precompile_headers(${target} REUSE_FROM folium_pch_libs)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(FOLIUM_BUILD_TESTS AND tests)
    add_executable(${target}_tests ${tests})
    folium_test_executable(${target}_tests)
    target_include_directories(${target}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                               ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    if(ARG_HEADERS_BY_PATH)
      target_include_directories(${target}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} folium_testing
                          GTest::gtest_main GTest::gmock folium_warnings)
    if(FOLIUM_PCH AND ARG_PCH)
      target_precompile_headers(${target}_tests PRIVATE ${FOLIUM_PCH_STD} <gtest/gtest.h> ${ARG_PCH})
    elseif(FOLIUM_PCH)
      target_precompile_headers(${target}_tests REUSE_FROM folium_pch_tests)
    endif()
    if(ARG_UNITY_TESTS)
      folium_batched(${target}_tests ${ARG_UNITY_BATCH})
      # A library's error-table test makes a missing kind a build error for its own file
      # only, and compiles alone so that adding one does not move the other files between
      # batches.
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/tests/error_table_test.cpp
                                  TARGET_DIRECTORY ${target}_tests
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    if(ARG_HEAVY)
      set_target_properties(${target}_tests PROPERTIES JOB_POOL_COMPILE folium_heavy)
    endif()
    folium_test_suites(${target}_tests TIMEOUT 600)
  endif()
endfunction()

# Modules: parts of the program that are loaded the first time they are needed instead of
# being linked (folium_platform::modules). An installed program finds them in the library
# directory's quire folder, by the same path from its own directory wherever the tree is
# installed; a program of the build tree finds the module the build made.
include(GNUInstallDirs)
set(FOLIUM_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/quire)
file(RELATIVE_PATH FOLIUM_MODULES_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${FOLIUM_MODULE_DIR})

# folium_module(<target> NAME <file name> FOR <library> LOADER <source> DEFINE <prefix>
#               SOURCES <files>... [LIBS <libs>...] [INCLUDES <dirs>...])
#
# A module <file name>.so built from SOURCES, exporting only what its sources mark with
# default visibility (a static library it links, such as the platform layer, adds nothing
# to what it exports) and needing no symbol of the program that loads it. Every target that
# links <library> finds it built; <library>'s source LOADER gets its file name and its path
# in the build tree as <prefix>_NAME and <prefix>_BUILT.
function(folium_module target)
  cmake_parse_arguments(ARG "" "NAME;FOR;LOADER;DEFINE" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} folium_warnings)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_NAME} PREFIX ""
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  add_dependencies(${ARG_FOR} ${target})
  install(TARGETS ${target} LIBRARY DESTINATION ${FOLIUM_MODULE_DIR})
  set_property(SOURCE ${ARG_LOADER} APPEND PROPERTY COMPILE_DEFINITIONS
               "${ARG_DEFINE}_NAME=\"$<TARGET_FILE_NAME:${target}>\""
               "${ARG_DEFINE}_BUILT=\"$<TARGET_FILE:${target}>\"")
endfunction()

# folium_benchmark(<name> <sources>... LIBS <libs>...)
function(folium_benchmark name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  folium_bench_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark folium_warnings)
  # Benchmarks build their fixtures with the tests' header-only PDF writer.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/testing/include)
endfunction()

# folium_bench_executable(<name> <sources>...)
#
# An executable of the benchmarks' tree. In a test build (FOLIUM_BENCH_COMPILE_ONLY) it is
# only declared, with what it links and defines, and `folium_bench_compile_check` compiles
# every declared benchmark when the benchmarks' directory is read: the point there is that every benchmark still compiles against
# the libraries as they are, at a small part of the cost of building it.
function(folium_bench_executable name)
  if(FOLIUM_BENCH_COMPILE_ONLY)
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${ARGN})
    get_property(declared GLOBAL PROPERTY FOLIUM_BENCH_TARGETS)
    if(NOT declared)
      # Once the benchmarks' directory is read, with the outside libraries it found.
      cmake_language(DEFER CALL folium_bench_compile_check)
    endif()
    set_property(GLOBAL APPEND PROPERTY FOLIUM_BENCH_TARGETS ${name})
  else()
    add_executable(${name} ${ARGN})
  endif()
endfunction()

# folium_bench_compile_check()
#
# Compiles the sources of every declared benchmark as one target of objects, a batch of
# benchmarks to a file, without optimisation, debug information or sanitizers: each
# benchmark alone spent most of its compile time parsing the same headers as the others.
# No benchmark's `main` is compiled (a batch would hold several) and nothing is linked.
# A benchmark with definitions of its own (the path of a program it starts), or that
# replaces the allocation functions to count memory, compiles alone.
function(folium_bench_compile_check)
  get_property(benches GLOBAL PROPERTY FOLIUM_BENCH_TARGETS)
  if(NOT benches)
    return()
  endif()
  set(sources)
  set(libs)
  set(alone)
  set(includes)
  set(deps)
  foreach(bench ${benches})
    get_target_property(dir ${bench} SOURCE_DIR)
    get_target_property(bench_sources ${bench} SOURCES)
    get_target_property(bench_libs ${bench} LINK_LIBRARIES)
    get_target_property(bench_defs ${bench} COMPILE_DEFINITIONS)
    get_target_property(bench_deps ${bench} MANUALLY_ADDED_DEPENDENCIES)
    get_target_property(bench_includes ${bench} INCLUDE_DIRECTORIES)
    if(bench_includes)
      list(APPEND includes ${bench_includes})
    endif()
    if(bench_libs)
      list(APPEND libs ${bench_libs})
    endif()
    foreach(src ${bench_sources})
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir})
      list(APPEND sources ${src})
      # Two replacements of the allocation functions cannot share a file.
      file(STRINGS ${src} replaces REGEX "#include \"(memory_in_use|count_allocations)\\.hpp\"")
      if(replaces)
        list(APPEND alone ${src})
      endif()
      if(bench_defs)
        list(APPEND alone ${src})
        set_property(SOURCE ${src} APPEND PROPERTY COMPILE_DEFINITIONS ${bench_defs})
      endif()
    endforeach()
    if(bench_deps)
      list(APPEND deps ${bench_deps})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES libs)
  add_library(folium_bench_compile_check OBJECT ${sources})
  target_link_libraries(folium_bench_compile_check PRIVATE ${libs})
  if(includes)
    list(REMOVE_DUPLICATES includes)
    target_include_directories(folium_bench_compile_check PRIVATE ${includes})
  endif()
  if(deps)
    add_dependencies(folium_bench_compile_check ${deps})
  endif()
  target_compile_options(folium_bench_compile_check PRIVATE -O0 -g0 -fno-sanitize=all)
  set_target_properties(folium_bench_compile_check PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 10
    UNITY_BUILD_CODE_BEFORE_INCLUDE
    "#include <benchmark/benchmark.h>\n#undef BENCHMARK_MAIN\n#define BENCHMARK_MAIN() static_assert(true)")
  if(alone)
    set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# folium_display_test(<name> <command>... [SCREEN <WxHxD>] [TIMEOUT <s>] [ENVIRONMENT <vars>...])
#
# A test that needs a real window, run under a virtual display of its own
# (scripts/with-display).
function(folium_display_test name)
  cmake_parse_arguments(ARG "" "SCREEN;TIMEOUT" "ENVIRONMENT" ${ARGN})
  find_program(XVFB Xvfb)
  if(NOT XVFB)
    return()
  endif()
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1280x720x24)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display --screen ${ARG_SCREEN}
           ${ARG_UNPARSED_ARGUMENTS})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  folium_long_test_cost(${name} cost)
  if(cost)
    set_tests_properties(${name} PROPERTIES COST ${cost})
  endif()
  if(ARG_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
endfunction()
