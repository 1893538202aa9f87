# Helpers shared by every folder of the project.

# One precompiled header for all Qt code; every target reuses it.
# Every target links the same Qt modules, so the header compiled once is valid for all of them.
add_library(tapbill_qt INTERFACE)
target_link_libraries(tapbill_qt INTERFACE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport
  Qt6::Network Qt6::Concurrent Qt6::Xml)
add_library(tapbill_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(tapbill_pch PUBLIC tapbill_qt)
target_precompile_headers(tapbill_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
set_target_properties(tapbill_pch PROPERTIES AUTOMOC OFF)

function(tapbill_use_pch target)
  target_precompile_headers(${target} REUSE_FROM tapbill_pch)
endfunction()

# tapbill_folder_library(<target> [LIBS ...])
# A shared library made of every source below the current folder.
function(tapbill_folder_library target)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(cpps ${sources})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # A subsystem without code yet still gives its dependants something to link.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE tapbill_qt ${A_LIBS})
    return()
  endif()
  add_library(${target} SHARED ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC tapbill_qt ${A_LIBS})
  tapbill_use_pch(${target})
endfunction()

# tapbill_area_library(<folder> <area> [LIBS ...]): the folder src/<folder>/<area> as library
# tapbill_<folder>_<area>, part of the umbrella target tapbill_<folder>.
function(tapbill_area_library folder area)
  tapbill_folder_library(tapbill_${folder}_${area} ${ARGN})
  target_link_libraries(tapbill_${folder} INTERFACE tapbill_${folder}_${area})
endfunction()

# tapbill_platform_library(<layer> [LIBS ...]): the layer in src/platform/<layer>.
function(tapbill_platform_library name)
  tapbill_area_library(platform ${name} ${ARGN})
endfunction()

# tapbill_core_library(<area> [LIBS ...]): an area of the application core in src/core/<area>;
# it always sees the whole platform.
function(tapbill_core_library name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  tapbill_area_library(core ${name} LIBS tapbill_platform ${A_LIBS})
endfunction()

# tapbill_add_test(<name> SOURCES ... [LIBS ...] [TIMEOUT seconds])
# A Qt Test executable registered with CTest. It runs offscreen; a run that skipped every
# function shows as skipped, never as passed.
function(tapbill_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tapbill_qt Qt6::Test tapbill_testsupport ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  tapbill_use_pch(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;TZ=Asia/Shanghai;TAPBILL_UNATTENDED=1"
    SKIP_REGULAR_EXPRESSION "Totals: 0 passed, 0 failed, [1-9][0-9]* skipped"
    TIMEOUT ${T_TIMEOUT})
endfunction()

# tapbill_add_bench(<name> SOURCES ... [LIBS ...]) — built, never run by ctest.
function(tapbill_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE tapbill_qt ${B_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/bench)
  tapbill_use_pch(${name})
endfunction()

# Adds every CMakeLists.txt found below the current folder (but not the folder's own).
function(tapbill_add_all_subdirectories)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(dir ${l} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()
