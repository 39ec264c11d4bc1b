# component(<target> [PUBLIC_DEPS <targets>...] [DEPS <targets/libs>...] [TEST_DEPS <targets>...]
#           [INCLUDES <dirs>...] [PROGRAMS <name>...] [HARNESSES <name>...]
#           [SUBDIRS <folders>...] [LAYERED])
#
# One library per folder (with its SUBDIRS, when the folder is split by
# concern but its parts call each other) from every *.cpp in it, except *_test.cpp (its unit
# tests, built into <target>_test and registered with CTest), *_testing.cpp
# (test support, built into <target>_testing, which only test targets link) and
# <program>_main.cpp (the entry of each program, built as executable <program>
# in bin/; a harness, a test or demonstration program, builds into harness/ so
# that bin/ holds only what a user runs).
# PUBLIC_DEPS: components the folder's headers include; DEPS: those only its
# sources include; TEST_DEPS: those only its tests and test support include.
# LAYERED: the SUBDIRS are listed from the lowest layer up, and no file of one
# includes a file of a later one.
# scripts/check-deps.py holds every folder to exactly that.
# Include paths start at the repository root.
function(component target)
  cmake_parse_arguments(C "LAYERED" "" "PUBLIC_DEPS;DEPS;TEST_DEPS;INCLUDES;PROGRAMS;HARNESSES;SUBDIRS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub IN LISTS C_SUBDIRS)
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  foreach(kind IN ITEMS sources tests support support_headers)
    set(${kind})
  endforeach()
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    list(APPEND tests ${found})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*_testing.cpp)
    list(APPEND support ${found})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*_testing.h)
    list(APPEND support_headers ${found})
  endforeach()
  foreach(prog IN LISTS C_PROGRAMS C_HARNESSES)
    list(APPEND mains ${CMAKE_CURRENT_SOURCE_DIR}/${prog}_main.cpp)
  endforeach()
  foreach(excluded IN ITEMS tests support mains)
    if(${excluded})
      list(REMOVE_ITEM sources ${${excluded}})
    endif()
  endforeach()

  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${C_INCLUDES})
    target_link_libraries(${target} PUBLIC ${C_PUBLIC_DEPS} PRIVATE ${C_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${C_INCLUDES})
    target_link_libraries(${target} INTERFACE ${C_PUBLIC_DEPS} ${C_DEPS})
  endif()

  foreach(prog IN LISTS C_PROGRAMS C_HARNESSES)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${prog}_main.cpp)
      add_executable(${prog} ${prog}_main.cpp)
      target_link_libraries(${prog} PRIVATE ${target} ${C_DEPS})
      set_property(GLOBAL APPEND PROPERTY MORAVEL_PROGRAMS ${prog})
    endif()
  endforeach()
  foreach(prog IN LISTS C_PROGRAMS)
    if(TARGET ${prog})
      set_target_properties(${prog} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MORAVEL_BIN_DIR})
    endif()
  endforeach()
  foreach(prog IN LISTS C_HARNESSES)
    if(TARGET ${prog})
      set_target_properties(${prog} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MORAVEL_HARNESS_DIR})
    endif()
  endforeach()

  set(testlibs ${target} ${C_DEPS} ${C_TEST_DEPS} GTest::gtest)
  if(support)
    add_library(${target}_testing STATIC ${support})
    target_link_libraries(${target}_testing PUBLIC ${testlibs})
  elseif(support_headers)
    add_library(${target}_testing INTERFACE)
    target_link_libraries(${target}_testing INTERFACE ${testlibs})
  endif()
  if(TARGET ${target}_testing)
    set(testlibs ${target}_testing ${testlibs})
  endif()

  if(tests)
    add_executable(${target}_test ${tests})
    target_link_libraries(${target}_test PRIVATE ${testlibs} test_main)
    target_compile_definitions(${target}_test PRIVATE
      TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
      HARNESS_DIR="${MORAVEL_HARNESS_DIR}")
    gtest_discover_tests(${target}_test
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT ${MORAVEL_TEST_THREADS})
  endif()
endfunction()

