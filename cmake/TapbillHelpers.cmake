# Helpers shared by every folder of the project.

# Rules and services see Qt Core and Sql only: a widget header included there fails to build, because
# the Gui and Widgets include folders are not on their compiler line.
add_library(tapbill_qt_services INTERFACE)
target_link_libraries(tapbill_qt_services INTERFACE Qt6::Core Qt6::Sql Qt6::Concurrent)
# Windows, the report engine and the tests see everything.
add_library(tapbill_qt INTERFACE)
target_link_libraries(tapbill_qt INTERFACE tapbill_qt_services Qt6::Gui Qt6::Widgets Qt6::PrintSupport
  Qt6::Network Qt6::Xml)

# Two precompiled headers: a light one for rules and services, the full one for windows and tests.
# Every target of a kind links the same Qt modules, so a header compiled once is valid for all of them.
add_library(tapbill_pch_services STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(tapbill_pch_services PUBLIC tapbill_qt_services)
target_precompile_headers(tapbill_pch_services PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_services.h)
set_target_properties(tapbill_pch_services PROPERTIES AUTOMOC OFF)
add_library(tapbill_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(tapbill_pch PUBLIC tapbill_qt)
target_precompile_headers(tapbill_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
set_target_properties(tapbill_pch PROPERTIES AUTOMOC OFF)

# tapbill_use_pch(<target> [SERVICES])
function(tapbill_use_pch target)
  if("SERVICES" IN_LIST ARGN)
    target_precompile_headers(${target} REUSE_FROM tapbill_pch_services)
  else()
    target_precompile_headers(${target} REUSE_FROM tapbill_pch)
  endif()
endfunction()

# tapbill_folder_library(<target> [SERVICES] [LIBS ...])
# A shared library made of every source below the current folder (see tapbill_sources_library).
function(tapbill_folder_library target)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  tapbill_sources_library(${target} ${ARGN} SOURCES ${sources})
endfunction()

# tapbill_platform_library(<layer> [SERVICES] [LIBS ...]): the layer in src/platform/<layer> as library
# tapbill_platform_<layer>, part of tapbill_platform; with SERVICES it is widget-free and also part of
# tapbill_platform_services, which is all that rules and services may link.
function(tapbill_platform_library name)
  tapbill_folder_library(tapbill_platform_${name} ${ARGN})
  target_link_libraries(tapbill_platform INTERFACE tapbill_platform_${name})
  if("SERVICES" IN_LIST ARGN)
    target_link_libraries(tapbill_platform_services INTERFACE tapbill_platform_${name})
  endif()
endfunction()

# The words that mark a rules or services file: a folder of that name, or a file name holding it.
set(TAPBILL_SERVICE_FOLDERS rules services billing schema)
set(TAPBILL_SERVICE_FILE_WORDS _service _services _rules schema_ _procedures)

# tapbill_subsystem(<name> [SERVICE_FOLDERS ...] [SERVICE_LIBS ...] [WINDOW_LIBS ...])
# One subsystem folder src/<name> as two libraries:
#   tapbill_<name>_services  its rules and services: the files below a folder named rules, services,
#                            billing or schema (or one of SERVICE_FOLDERS), and the files whose name
#                            holds _service, _rules, schema_ or _procedures. Qt Core and Sql only, the
#                            light precompiled header; links SERVICE_LIBS.
#   tapbill_<name>           its windows: every other file; links the services library and WINDOW_LIBS.
function(tapbill_subsystem name)
  cmake_parse_arguments(S "" "" "SERVICE_FOLDERS;SERVICE_LIBS;WINDOW_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(folders ${TAPBILL_SERVICE_FOLDERS} ${S_SERVICE_FOLDERS})
  list(JOIN folders "|" folder_words)
  list(JOIN TAPBILL_SERVICE_FILE_WORDS "|" file_words)
  set(service_sources)
  set(window_sources)
  foreach(f ${sources})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${f})
    get_filename_component(fname ${rel} NAME)
    if(rel MATCHES "(^|/)(${folder_words})/" OR fname MATCHES "(${file_words})")
      list(APPEND service_sources ${f})
    else()
      list(APPEND window_sources ${f})
    endif()
  endforeach()
  tapbill_sources_library(tapbill_${name}_services SERVICES SOURCES ${service_sources} LIBS ${S_SERVICE_LIBS})
  tapbill_sources_library(tapbill_${name} SOURCES ${window_sources}
    LIBS tapbill_${name}_services ${S_WINDOW_LIBS})
endfunction()

# tapbill_sources_library(<target> [SERVICES] SOURCES ... [LIBS ...]): a shared library of the given
# sources (an interface library when none is a .cpp file, so dependants still have something to link).
function(tapbill_sources_library target)
  cmake_parse_arguments(A "SERVICES" "" "SOURCES;LIBS" ${ARGN})
  set(qt tapbill_qt)
  set(pch_kind)
  if(A_SERVICES)
    set(qt tapbill_qt_services)
    set(pch_kind SERVICES)
  endif()
  set(cpps ${A_SOURCES})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${qt} ${A_LIBS})
    return()
  endif()
  add_library(${target} SHARED ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${qt} ${A_LIBS})
  tapbill_use_pch(${target} ${pch_kind})
endfunction()

# tapbill_add_test(<name> SOURCES ... [LIBS ...] [TIMEOUT seconds])
# A Qt Test executable registered with CTest. It runs offscreen; a run that skipped every
# function shows as skipped, never as passed.
#   SERVICES: a test of rules or services alone; it builds with the light precompiled header.
function(tapbill_add_test name)
  cmake_parse_arguments(T "SERVICES" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_executable(${name} ${T_SOURCES})
  if(T_SERVICES)
    target_link_libraries(${name} PRIVATE tapbill_qt_services Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    tapbill_use_pch(${name} SERVICES)
  else()
    target_link_libraries(${name} PRIVATE tapbill_qt Qt6::Test tapbill_testsupport ${T_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    tapbill_use_pch(${name})
  endif()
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
