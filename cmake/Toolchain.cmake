# Build speed: ccache and mold when present, unity builds, warnings on everywhere.
find_program(HALVORA_CCACHE ccache)
if(HALVORA_CCACHE)
    # Through our launcher, so that another checkout of the tree hits the cache too (CI builds
    # a fresh clone): see cmake/ccache-launch.
    set(CMAKE_CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/ccache-launch ${PROJECT_SOURCE_DIR})
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

find_program(HALVORA_MOLD mold)
if(HALVORA_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

# Unity builds: each target compiles its sources in batches, so the common headers are parsed
# and their templates instantiated once a batch instead of once a file. Most of a file's
# compile time is the headers it shares with its neighbours, also in the optimised libraries
# (a batch of the action window's pages: 6.5 s of its 7.5 s is parsing), so batches are large:
# 32 files in one batch take about half the time of four batches of 8 in the tests, and the
# largest libraries build in 19% less CPU time than with batches of 8.
option(HALVORA_UNITY "Compile each target's sources in batches" ON)
set(HALVORA_UNITY_BATCH 32 CACHE STRING "Source files per unity batch")
if(HALVORA_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${HALVORA_UNITY_BATCH})
    # A batch includes .cpp files, so the compiler takes their anonymous-namespace types for a
    # header's and warns about every class that uses one.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-subobject-linkage)
    endif()
endif()

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Our classes keep the names of the interfaces they implement: an overload beside an
    # inherited virtual of the same name is intended, and overrides are not all marked.
    add_compile_options(-Wno-overloaded-virtual -Wno-inconsistent-missing-override)
endif()
# Every file is built for threads (-pthread defines _REENTRANT), as the drawing and display
# libraries' flags ask, so the shared precompiled header matches every target.
add_compile_options(-pthread)

# HALVORA_SANITIZE takes what -fsanitize= takes: "thread", "address,undefined", or for the fuzz
# build "fuzzer-no-link,address,undefined".
if(HALVORA_SANITIZE)
    add_compile_options(-fsanitize=${HALVORA_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${HALVORA_SANITIZE})
    if(HALVORA_SANITIZE MATCHES "undefined")
        # Undefined behaviour fails the test that shows it instead of scrolling past.
        add_compile_options(-fno-sanitize-recover=undefined)
        # The dynamic-type check on every member call and cast costs a fifth of the sanitizer
        # build's compile time, which a two-core machine cannot spare. The object-size check
        # costs another fifth and finds little that AddressSanitizer, which checks every access
        # against its allocation, does not. The other checks stay.
        add_compile_options(-fno-sanitize=vptr,object-size)
    endif()
    # One spelling for both compilers (clang 14 has no __SANITIZE_ADDRESS__): tests that a
    # sanitizer cannot run, or runs many times slower, ask these.
    if(HALVORA_SANITIZE MATCHES "address")
        add_compile_definitions(HALVORA_SANITIZE_ADDRESS)
    endif()
    if(HALVORA_SANITIZE MATCHES "thread")
        add_compile_definitions(HALVORA_SANITIZE_THREAD)
    endif()
    # The sanitizer builds are for the tests: light optimisation and line tables only, which is
    # all their stack traces need. Assertions stay on: they are the contracts the tests check.
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1")
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1")
else()
    # The build users run: optimised, with the line tables that backtraces need. Full debugging
    # information costs a quarter more compile time.
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
endif()
