# Build speed: ccache and mold when present, unity builds, warnings on everywhere.
find_program(HALVORA_CCACHE ccache)
if(HALVORA_CCACHE)
    # Cache hits across checkouts: paths under the source tree are hashed relative to it, the
    # working directory is not hashed, and debug information names paths relative to the tree
    # (the file-prefix map below). Precompiled headers need the sloppiness to stay cacheable.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${HALVORA_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

find_program(HALVORA_MOLD mold)
if(HALVORA_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

# Unity builds: each target compiles its sources in batches, so the common headers are read
# once a batch instead of once a file.
option(HALVORA_UNITY "Compile each target's sources in batches" ON)
if(HALVORA_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
    # A batch includes .cpp files, so the compiler takes their anonymous-namespace types for a
    # header's and warns about every class that uses one.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-subobject-linkage)
    endif()
endif()

add_compile_options(-Wall -Wextra)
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
