# One static library per source folder: halvora_library(<folder under src> [LINK libs...])
# makes the target hv_<folder with / as _> from the folder's own .cpp files.
function(halvora_library folder)
    cmake_parse_arguments(ARG "" "" "LINK;PRIVATE" ${ARGN})
    string(REPLACE "/" "_" name "hv_${folder}")
    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp")
    if(NOT sources)
        message(FATAL_ERROR "src/${folder} has no .cpp file yet")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE ${ARG_PRIVATE})
    string(REGEX REPLACE "/.*" "" area "${folder}")
    set_property(GLOBAL APPEND PROPERTY HALVORA_LIBS_${area} ${name})
    halvora_library_pch(${name} ${area})
endfunction()

# What most libraries include, parsed once per build rather than once per batch: the standard
# and core headers for every library (made by hv_core); from the library layer up, also the
# platform, system and library headers that most of those files include; from the interface
# layer up, also the drawing, menu and file-list headers that most of those include.
set(HALVORA_CORE_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <filesystem> <functional>
    <map> <memory> <mutex> <optional> <random> <set> <span> <string> <string_view> <thread>
    <unordered_map> <utility> <vector>
    [["core/WString.h"]] [["core/WStringArray.h"]] [["core/DynArray.h"]] [["core/HashMap.h"]]
    [["core/Random.h"]] [["core/NumberText.h"]] [["core/ScopedLock.h"]])
set(HALVORA_UPPER_PCH_HEADERS
    [["platform/base/WinTypes.h"]] [["platform/window/Window.h"]] [["platform/window/Message.h"]]
    [["platform/window/Paint.h"]] [["platform/window/Input.h"]] [["platform/gdi/GdiObject.h"]]
    [["system/tools/Translation.h"]] [["system/tools/MessageBox.h"]] [["system/tools/ProductInfo.h"]]
    [["system/log/LogScope.h"]] [["system/commands/HVCommand.h"]] [["system/settings/SettingsKey.h"]]
    [["system/settings/Preferences.h"]] [["system/files/PathText.h"]] [["system/folders/Folders.h"]]
    [["library/root/HVDB.h"]] [["library/root/HVDBCore.h"]] [["library/storage/MediaFile.h"]]
    [["library/storage/MediaFileMap.h"]] [["library/filelists/MediaInfoArray.h"]])
set(HALVORA_UI_PCH_HEADERS
    [["platform/gdi/DeviceContext.h"]] [["platform/gdi/Text.h"]] [["platform/window/Keyboard.h"]]
    [["platform/window/Monitors.h"]] [["app/core/HVCore.h"]] [["app/core/UICore.h"]]
    [["app/core/ToolsCore.h"]] [["ui/framework/Geometry.h"]] [["ui/framework/LayoutRect.h"]]
    [["ui/framework/DrawContext.h"]] [["ui/framework/kit/Menu.h"]] [["ui/framework/filelist/FileListCtrl.h"]]
    [["ui/main/menus/HVMenu.h"]] [["ui/main/viewinfo/HVViewInfo.h"]])
set(HALVORA_CORE_PCH_AREAS core platform system)
set(HALVORA_UI_PCH_AREAS ui tools media store devices disc automation dialogs)

function(halvora_library_pch name area)
    if(name STREQUAL "hv_core")
        target_precompile_headers(hv_core PRIVATE ${HALVORA_CORE_PCH_HEADERS})
    elseif(area IN_LIST HALVORA_CORE_PCH_AREAS)
        target_precompile_headers(${name} REUSE_FROM hv_core)
    elseif(area IN_LIST HALVORA_UI_PCH_AREAS)
        halvora_shared_pch(${name} UI ${HALVORA_CORE_PCH_HEADERS} ${HALVORA_UPPER_PCH_HEADERS}
            ${HALVORA_UI_PCH_HEADERS})
    else()
        halvora_shared_pch(${name} UPPER ${HALVORA_CORE_PCH_HEADERS} ${HALVORA_UPPER_PCH_HEADERS})
    endif()
endfunction()

# The first target of a kind makes the precompiled header of these headers; the others reuse it.
function(halvora_shared_pch name kind)
    get_property(holder GLOBAL PROPERTY HALVORA_${kind}_PCH_HOLDER)
    if(holder)
        target_precompile_headers(${name} REUSE_FROM ${holder})
    else()
        target_precompile_headers(${name} PRIVATE ${ARGN})
        set_property(GLOBAL PROPERTY HALVORA_${kind}_PCH_HOLDER ${name})
    endif()
endfunction()

# The libraries of one top-level area of src/, for the area's tests and benchmarks.
function(halvora_area_libraries area out)
    get_property(libs GLOBAL PROPERTY HALVORA_LIBS_${area})
    set(${out} ${libs} PARENT_SCOPE)
endfunction()

# Which tests a build holds: "all", or "threads" (for the ThreadSanitizer build) for the tests
# that share data between threads: those whose name holds "Thread", and every test that the
# optimised run saw starting a thread of its own (tests/support/ThreadStartRecorder.h). The
# threads build takes the files that hold one, with the helper files that hold no test at all.
set(HALVORA_TESTS "all" CACHE STRING "Tests to build: all, or threads")
set_property(CACHE HALVORA_TESTS PROPERTY STRINGS all threads)
set(HALVORA_THREAD_TEST_NAME "Thread")
set(HALVORA_THREAD_TEST_RECORD "${PROJECT_SOURCE_DIR}/build/thread-tests" CACHE PATH
    "Folder where the optimised test run records the tests that start threads")

# Reads the record: the recorded tests' full names and their source files (absolute paths).
function(halvora_read_thread_test_record out_names out_files)
    file(GLOB records CONFIGURE_DEPENDS "${HALVORA_THREAD_TEST_RECORD}/*")
    set(names)
    set(files)
    foreach(record ${records})
        file(STRINGS "${record}" lines)
        list(LENGTH lines count)
        if(count EQUAL 2)
            list(GET lines 0 name)
            list(GET lines 1 source)
            list(APPEND names "${name}")
            if(NOT IS_ABSOLUTE "${source}")
                set(source "${PROJECT_SOURCE_DIR}/${source}")
            endif()
            list(APPEND files "${source}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES files)
    set(${out_names} ${names} PARENT_SCOPE)
    set(${out_files} ${files} PARENT_SCOPE)
endfunction()

if(HALVORA_TESTS STREQUAL "threads")
    halvora_read_thread_test_record(HALVORA_RECORDED_THREAD_TESTS HALVORA_RECORDED_THREAD_TEST_FILES)
    set(HALVORA_RECORDED_THREAD_TESTS_FILE "${CMAKE_BINARY_DIR}/recorded-thread-tests.txt")
    list(JOIN HALVORA_RECORDED_THREAD_TESTS "\n" recorded_lines)
    file(CONFIGURE OUTPUT "${HALVORA_RECORDED_THREAD_TESTS_FILE}" CONTENT "${recorded_lines}\n")
endif()

function(halvora_select_thread_tests out)
    set(selected)
    set(found OFF)
    foreach(source ${ARGN})
        file(STRINGS "${source}" tests REGEX "^TEST(_F|_P)?\\(")
        file(STRINGS "${source}" thread_tests
            REGEX "^TEST(_F|_P)?\\([^)]*${HALVORA_THREAD_TEST_NAME}")
        list(FIND HALVORA_RECORDED_THREAD_TEST_FILES "${source}" recorded)
        if(thread_tests OR recorded GREATER -1)
            set(found ON)
        endif()
        if(NOT tests OR thread_tests OR recorded GREATER -1)
            list(APPEND selected "${source}")
        endif()
    endforeach()
    if(NOT found)
        set(selected)
    endif()
    set(${out} ${selected} PARENT_SCOPE)
endfunction()

# Test code compiles unoptimised with line tables only, in every build: it is mostly assertion
# macros, slow to optimise and run once. The code under test keeps its build's optimisation.
function(halvora_test_compile_options target)
    target_compile_options(${target} PRIVATE -O0 -g1)
endfunction()

# One test executable per top-level area: halvora_test_area(<area> [LINK libs...])
# takes every .cpp under tests/<area>/, recursively, and links the area's libraries.
function(halvora_test_area area)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${area}/*.cpp")
    if(HALVORA_TESTS STREQUAL "threads")
        halvora_select_thread_tests(sources ${sources})
    endif()
    if(NOT sources)
        return()
    endif()
    halvora_area_libraries(${area} libs)
    add_executable(${area}_tests ${sources})
    target_link_libraries(${area}_tests PRIVATE hv_test_support ${libs} ${ARG_LINK})
    halvora_test_compile_options(${area}_tests)
    # Executables are position-independent executables, not PIC: the test programs share a
    # precompiled header of their own, made by the first of them.
    get_property(pch_holder GLOBAL PROPERTY HALVORA_TEST_PCH_HOLDER)
    if(pch_holder)
        target_precompile_headers(${area}_tests REUSE_FROM ${pch_holder})
    else()
        # What most test files include: parsed once per build rather than once per batch.
        target_precompile_headers(${area}_tests PRIVATE
            <gtest/gtest.h> <gmock/gmock.h> <cstdlib> <fstream> ${HALVORA_CORE_PCH_HEADERS}
            ${HALVORA_UPPER_PCH_HEADERS} [["platform/window/UiThread.h"]]
            [["platform/window/Keyboard.h"]] [["library/fields/FieldArray.h"]]
            [["support/HalvoraTest.h"]])
        set_property(GLOBAL PROPERTY HALVORA_TEST_PCH_HOLDER ${area}_tests)
    endif()
    # CTest starts a test program once per suite, and a position-independent one relocates
    # its million pointers at every start (0.3 s of CPU under AddressSanitizer): linked at a
    # fixed address, the linker does that once.
    target_link_options(${area}_tests PRIVATE -no-pie)
    halvora_add_gtests(${area}_tests ${area})
endfunction()

# Registers a test executable's tests with CTest, a process per test suite
# (cmake/GTestSuites.cmake); in the threads build, a suite's tests that share data between threads.
function(halvora_add_gtests target label)
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
    set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    set(recorded)
    if(HALVORA_TESTS STREQUAL "threads")
        set(recorded -D "RECORDED_FILE=${HALVORA_RECORDED_THREAD_TESTS_FILE}")
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "CTEST_FILE=${suites_file}" -D "TEST_LABEL=${label}"
            -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" ${recorded}
            -P "${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake"
        BYPRODUCTS "${suites_file}"
        VERBATIM)
    file(WRITE "${include_file}"
        "if(EXISTS \"${suites_file}\")\n"
        "    include(\"${suites_file}\")\n"
        "else()\n"
        "    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# One benchmark executable per top-level area. Each has the benchmarks' own main, which runs it
# in a temporary home of its own.
function(halvora_bench_area area)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/bench/${area}/*.cpp")
    if(NOT sources)
        return()
    endif()
    halvora_area_libraries(${area} libs)
    add_executable(${area}_bench ${sources} "${PROJECT_SOURCE_DIR}/bench/support/BenchMain.cpp")
    target_include_directories(${area}_bench PRIVATE "${PROJECT_SOURCE_DIR}/bench")
    target_link_libraries(${area}_bench PRIVATE benchmark::benchmark ${libs} ${ARG_LINK})
endfunction()

# One companion module per folder: halvora_module(<name> <folder under src> [LINK libs...]
# [PRIVATE libs...]) builds "<name>.so" (no "lib" prefix) into the module folder from the
# folder's .cpp files. Our static libraries link in with their symbols kept inside the module;
# only the entry points (HALVORA_MODULE_ENTRY) are exported. Nothing links a module; the test
# executables depend on every module so the tests find them.
function(halvora_module name folder)
    cmake_parse_arguments(ARG "" "" "LINK;PRIVATE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp")
    if(NOT sources)
        message(FATAL_ERROR "src/${folder} has no .cpp file yet")
    endif()
    add_library(${name} SHARED ${sources})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME "${name}" SUFFIX ".so"
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PRIVATE ${ARG_LINK} ${ARG_PRIVATE})
    target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL")
    set_property(GLOBAL APPEND PROPERTY HALVORA_MODULES ${name})
endfunction()

# Makes a target depend on every companion module declared so far.
function(halvora_depend_on_modules target)
    get_property(modules GLOBAL PROPERTY HALVORA_MODULES)
    if(modules AND TARGET ${target})
        add_dependencies(${target} ${modules})
    endif()
endfunction()
