# Build speed: ccache and mold when present; warnings on everywhere.
find_program(HALVORA_CCACHE ccache)
if(HALVORA_CCACHE)
    # Precompiled headers need these to stay cacheable.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${HALVORA_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

find_program(HALVORA_MOLD mold)
if(HALVORA_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra)
# Every file is built for threads (-pthread defines _REENTRANT), as the drawing and display
# libraries' flags ask, so the shared precompiled header matches every target.
add_compile_options(-pthread)

if(HALVORA_SANITIZE)
    add_compile_options(-fsanitize=${HALVORA_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${HALVORA_SANITIZE})
endif()
