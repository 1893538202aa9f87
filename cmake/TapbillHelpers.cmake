# Helpers shared by every folder of the project.

# Rules and services see Qt Core and Sql only: a widget header included there fails to build, because
# the Gui and Widgets include folders are not on their compiler line.
add_library(tapbill_qt_services INTERFACE)
target_link_libraries(tapbill_qt_services INTERFACE Qt6::Core Qt6::Sql Qt6::Concurrent)
# Windows, the report engine and the tests see everything.
add_library(tapbill_qt INTERFACE)
target_link_libraries(tapbill_qt INTERFACE tapbill_qt_services Qt6::Gui Qt6::Widgets Qt6::PrintSupport
  Qt6::Network Qt6::Xml)

# Precompiled headers, only where they pay. A precompiled Qt header is a file of 100-200 MB that each
# compile maps and copies; several compilers doing so at once wait on each other for it, so that on four
# or more processors a build spends more processor time loading the headers than it would parsing them
# (measured: a third more for the sources on 8 processors, a third less on 2). TAPBILL_PCH therefore
# defaults to on for machines of one or two processors only.
cmake_host_system_information(RESULT TAPBILL_CORES QUERY NUMBER_OF_LOGICAL_CORES)
if(TAPBILL_CORES LESS_EQUAL 2)
  set(TAPBILL_PCH_DEFAULT ON)
else()
  set(TAPBILL_PCH_DEFAULT OFF)
endif()
option(TAPBILL_PCH "Compile with precompiled headers" ${TAPBILL_PCH_DEFAULT})

# Test code is compiled without optimisation: it is mostly calls and comparisons, whose optimisation
# costs more compile time than it saves in the run (the code under test is optimised as always).
set(TAPBILL_TEST_CXX_OPTIONS $<$<COMPILE_LANGUAGE:CXX>:-O0>)

# With TAPBILL_PCH, four precompiled headers: a light one for rules and services, the full one for
# windows, each also in the test programs' build. Every target of a kind links the same Qt modules and
# has the same options, so a header compiled once is valid for all of them.
if(TAPBILL_PCH)
  foreach(kind services "" services_tests tests)
    if(kind MATCHES "services")
      set(header ${CMAKE_SOURCE_DIR}/cmake/pch_services.h)
      set(qt tapbill_qt_services)
    else()
      set(header ${CMAKE_SOURCE_DIR}/cmake/pch.h)
      set(qt tapbill_qt)
    endif()
    if(kind STREQUAL "")
      set(pch tapbill_pch)
    else()
      set(pch tapbill_pch_${kind})
    endif()
    add_library(${pch} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(${pch} PUBLIC ${qt})
    target_precompile_headers(${pch} PRIVATE ${header})
    set_target_properties(${pch} PROPERTIES AUTOMOC OFF)
    if(kind MATCHES "tests")
      target_compile_options(${pch} PRIVATE ${TAPBILL_TEST_CXX_OPTIONS})
    endif()
  endforeach()
endif()

# tapbill_use_pch(<target> [SERVICES] [TESTS]): the precompiled header of the target's kind, when
# TAPBILL_PCH is on. The file that gathers a target's moc output is empty in most targets (their
# sources include their own moc files) and holds only generated code in the rest: it never takes the
# precompiled header, which would cost more to load than the file costs to compile.
function(tapbill_use_pch target)
  if(NOT TAPBILL_PCH)
    return()
  endif()
  set(pch tapbill_pch)
  if("SERVICES" IN_LIST ARGN)
    set(pch ${pch}_services)
  endif()
  if("TESTS" IN_LIST ARGN)
    set(pch ${pch}_tests)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# tapbill_mark_widget_free(<target> ...): the targets link no widget library, so a test that links only
# such targets builds as a services test (see tapbill_add_test).
function(tapbill_mark_widget_free)
  set_target_properties(${ARGN} PROPERTIES TAPBILL_WIDGET_FREE TRUE)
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

# tapbill_subsystem(<name> SERVICES <entry>... [SERVICE_LIBS ...] [WINDOW_LIBS ...])
# One subsystem folder src/<name> as two libraries:
#   tapbill_<name>_services  its rules and services, as SERVICES lists them. Qt Core and Sql only, the
#                            light precompiled header; links SERVICE_LIBS.
#   tapbill_<name>           its windows: every other file below the folder; links the services library
#                            and WINDOW_LIBS.
# An entry is a folder ending in / (every file below it), a file, or a file without its extension (its
# header and its source). An entry that names nothing stops the configure: a renamed or deleted file
# must not fall silently among the windows' sources.
function(tapbill_subsystem name)
  cmake_parse_arguments(S "" "" "SERVICES;SERVICE_LIBS;WINDOW_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(service_sources)
  foreach(entry ${S_SERVICES})
    set(found)
    if(entry MATCHES "/$")
      file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/${entry}*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${entry}*.h)
    elseif(entry MATCHES "\\.(cpp|h)$")
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${entry})
        set(found ${CMAKE_CURRENT_SOURCE_DIR}/${entry})
      endif()
    else()
      foreach(ext cpp h)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${entry}.${ext})
          list(APPEND found ${CMAKE_CURRENT_SOURCE_DIR}/${entry}.${ext})
        endif()
      endforeach()
    endif()
    if(NOT found)
      message(FATAL_ERROR "src/${name}: the services entry '${entry}' names no source file")
    endif()
    list(APPEND service_sources ${found})
  endforeach()
  list(REMOVE_DUPLICATES service_sources)
  set(window_sources ${sources})
  if(service_sources)
    list(REMOVE_ITEM window_sources ${service_sources})
  endif()
  tapbill_sources_library(tapbill_${name}_services SERVICES SOURCES ${service_sources} LIBS ${S_SERVICE_LIBS})
  tapbill_sources_library(tapbill_${name} SOURCES ${window_sources}
    LIBS tapbill_${name}_services ${S_WINDOW_LIBS})
endfunction()

# The libraries' sources are compiled in batches of TAPBILL_UNITY_BATCH files, one compile each: most of a
# compile is spent reading the Qt headers, which a batch reads once (this more than halves the processor
# time of building the sources). The batch files include the sources by their path below src/, so they
# are the same in every checkout and the compiler cache serves them all. A name that two files of a batch
# define apart (in an anonymous namespace, say) fails to build: give one of them a name of its own.
option(TAPBILL_UNITY "Compile the libraries' sources in batches" ON)
set(TAPBILL_UNITY_BATCH 8 CACHE STRING "Sources compiled together in one batch")

# tapbill_unity_sources(<target> <out_var> <cpp files...>): the batch files standing for the given
# sources (which stay in the target, for editors, but are no longer compiled on their own). A batch holds
# files of one folder only: files of a folder are alike in what they include, and files of different
# folders keep their private helpers apart.
function(tapbill_unity_sources target out_var)
  set(cpps ${ARGN})
  list(SORT cpps)
  set(batches)
  set(content)
  set(count 0)
  set(folder)
  list(APPEND cpps "<end>")
  foreach(f ${cpps})
    if(f STREQUAL "<end>")
      set(next_folder "<end>")
    else()
      get_filename_component(next_folder ${f} DIRECTORY)
    endif()
    if(content AND (count EQUAL TAPBILL_UNITY_BATCH OR NOT next_folder STREQUAL folder))
      list(LENGTH batches index)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "// Sources of ${target} compiled together.\n${content}" @ONLY)
      list(APPEND batches ${batch})
      set(content)
      set(count 0)
    endif()
    if(NOT f STREQUAL "<end>")
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${f})
      string(APPEND content "#include \"${rel}\"\n")
      math(EXPR count "${count} + 1")
      set(folder ${next_folder})
    endif()
  endforeach()
  list(REMOVE_ITEM cpps "<end>")
  set_source_files_properties(${cpps} PROPERTIES HEADER_FILE_ONLY ON)
  set(${out_var} ${batches} PARENT_SCOPE)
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
  else()
    set(batches)
    if(TAPBILL_UNITY)
      tapbill_unity_sources(${target} batches ${cpps})
    endif()
    add_library(${target} SHARED ${A_SOURCES} ${batches})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${qt} ${A_LIBS})
    tapbill_use_pch(${target} ${pch_kind})
  endif()
  if(A_SERVICES)
    tapbill_mark_widget_free(${target})
  endif()
endfunction()

# tapbill_test_program(<target>): what every test and benchmark program shares. Paths to the source
# tree and the build tree are given relative to the program's own folder (support/testpaths.h), so the
# compile line is the same in every checkout and the compiler cache of one serves the next.
function(tapbill_test_program target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  file(RELATIVE_PATH to_source ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  file(RELATIVE_PATH to_build ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_BINARY_DIR})
  target_compile_definitions(${target} PRIVATE
    TAPBILL_TEST_SOURCE_ROOT="${to_source}" TAPBILL_TEST_BUILD_ROOT="${to_build}")
endfunction()

# tapbill_test_moc(<target> <sources...>): the meta-object code of a test or benchmark program, made by
# moc alone. Cheaper than the automatic moc step, which runs moc with every include folder and a
# compiler-made list of predefined macros and compiles a gathering file for each program: a test's
# classes need none of that. A source with a Q_OBJECT class gets its <name>.moc (the source includes
# it), a header its moc_<name>.cpp (compiled with the program).
function(tapbill_test_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  foreach(src ${ARGN})
    get_filename_component(abs ${src} ABSOLUTE)
    file(STRINGS ${abs} found REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(NOT found)
      continue()
    endif()
    get_filename_component(base ${abs} NAME_WE)
    if(abs MATCHES "\\.cpp$")
      set(out ${dir}/${base}.moc)
      add_custom_command(OUTPUT ${out} COMMAND Qt6::moc ${abs} -o ${out} DEPENDS ${abs} Qt6::moc
        COMMENT "moc ${base}.cpp" VERBATIM)
      set_source_files_properties(${out} PROPERTIES HEADER_FILE_ONLY ON)
    else()
      # The generated file includes the header by its path below the program's source folder, the
      # same in every checkout.
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${abs})
      set(out ${dir}/moc_${base}.cpp)
      add_custom_command(OUTPUT ${out} COMMAND Qt6::moc ${abs} -f${rel} -o ${out} DEPENDS ${abs} Qt6::moc
        COMMENT "moc ${rel}" VERBATIM)
    endif()
    target_sources(${target} PRIVATE ${out})
  endforeach()
  target_include_directories(${target} PRIVATE ${dir} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# tapbill_add_test(<name> SOURCES ... [LIBS ...] [WIDGETS] [TIMEOUT seconds])
# A Qt Test executable registered with CTest. It runs offscreen; a run that skipped every
# function shows as skipped, never as passed.
# A test that links only widget-free libraries is a services test: Qt Core and Sql, the light precompiled
# header and the widget-free test support. WIDGETS makes it a window test whatever it links.
function(tapbill_add_test name)
  cmake_parse_arguments(T "SERVICES;WIDGETS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set(services TRUE)
  foreach(lib ${T_LIBS})
    if(lib MATCHES "^Qt6::(Core|Sql|Concurrent|Network|Xml|Test)$")
      continue()
    elseif(NOT TARGET ${lib})
      set(services FALSE)
    else()
      get_target_property(free ${lib} TAPBILL_WIDGET_FREE)
      if(NOT free)
        set(services FALSE)
      endif()
    endif()
  endforeach()
  if(T_WIDGETS)
    set(services FALSE)
  endif()
  add_executable(${name} ${T_SOURCES})
  tapbill_test_program(${name})
  tapbill_test_moc(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${TAPBILL_TEST_CXX_OPTIONS})
  if(services)
    target_link_libraries(${name} PRIVATE tapbill_qt_services Qt6::Test tapbill_testsupport ${T_LIBS})
    tapbill_use_pch(${name} SERVICES TESTS)
  else()
    target_link_libraries(${name} PRIVATE tapbill_qt Qt6::Test tapbill_testsupport ${T_LIBS})
    tapbill_use_pch(${name} TESTS)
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
  tapbill_test_program(${name})
  tapbill_test_moc(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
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
