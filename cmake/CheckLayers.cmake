# cmake -DSOURCE_DIR=<repository> -DLAYERS_FILE=<build>/layers.cmake -P CheckLayers.cmake
# Fails, listing each one, when a folder of the program includes a header of a folder (or names one as a .ui
# form's custom widget header) that its library does not link. LAYERS_FILE is written by cmake/Layers.cmake.
cmake_minimum_required(VERSION 3.25)

include("${LAYERS_FILE}")

set(violations "")
foreach(folder IN LISTS LAYER_FOLDERS)
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
         "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.ui")
    foreach(file IN LISTS files)
        file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/|<header>[^<]*/")
        foreach(line IN LISTS lines)
            string(REGEX MATCH "(\"|<header>)([^/\"<]+)/" match "${line}")
            set(included ${CMAKE_MATCH_2})
            if(included STREQUAL folder OR included IN_LIST LAYER_ALLOWED_${folder})
                continue()
            endif()
            string(STRIP "${line}" line)
            list(JOIN LAYER_ALLOWED_${folder} ", " allowed)
            list(APPEND violations
                 "${file}: ${line} -- ${LAYER_LIBRARY_${folder}} does not link ${included}/ (it may include: ${allowed})")
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n" text)
    message(FATAL_ERROR "Includes against the layers:\n${text}")
endif()
list(LENGTH LAYER_FOLDERS count)
message(STATUS "Layers: the includes of the ${count} folders follow their libraries' links")
