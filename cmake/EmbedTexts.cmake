# Writes a C++ source holding text files as string literals, run at build time:
#   cmake -DOUTPUT=<file.cpp> -DHEADER=<include> -DARRAY=<name> -DFILES=<a|b|...> -P EmbedTexts.cmake
# The array holds {title, text} pairs (SEmbeddedText), the title being the file name without
# its folder and extension; the count is <ARRAY>Count.
string(REPLACE "|" ";" FILES "${FILES}")
set(delimiter "HVTEXT")
set(body "")
list(LENGTH FILES count)
foreach(file ${FILES})
    get_filename_component(title "${file}" NAME_WE)
    file(READ "${file}" text)
    string(FIND "${text}" ")${delimiter}\"" found)
    if(NOT found EQUAL -1)
        message(FATAL_ERROR "${file} holds the literal's closing mark )${delimiter}\"")
    endif()
    string(APPEND body "    {u\"${title}\", R\"${delimiter}(${text})${delimiter}\"},\n")
endforeach()
set(source "// Made at build time from resources: do not edit.\n#include \"${HEADER}\"\n\n")
string(APPEND source "const SEmbeddedText ${ARRAY}[] = {\n${body}    {nullptr, nullptr},\n};\n")
string(APPEND source "const int ${ARRAY}Count = ${count};\n")
# Rewritten only when it changed, so an unchanged text does not rebuild the library.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
    if(previous STREQUAL source)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
