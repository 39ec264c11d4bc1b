# component(<target> [DEPS <targets/libs>...] [INCLUDES <dirs>...] [PROGRAMS <name>...])
#
# One library per folder from every *.cpp in it, except *_test.cpp (its unit
# tests, built into <target>_test and registered with CTest) and
# <program>_main.cpp (the entry of each program, built as executable <program>).
# Include paths start at the repository root.
function(component target)
  cmake_parse_arguments(C "" "" "DEPS;INCLUDES;PROGRAMS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  set(mains)
  foreach(prog IN LISTS C_PROGRAMS)
    list(APPEND mains ${CMAKE_CURRENT_SOURCE_DIR}/${prog}_main.cpp)
  endforeach()
  if(mains)
    list(REMOVE_ITEM sources ${mains})
  endif()

  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${C_INCLUDES})
    target_link_libraries(${target} PUBLIC ${C_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${C_INCLUDES})
    target_link_libraries(${target} INTERFACE ${C_DEPS})
  endif()

  foreach(prog IN LISTS C_PROGRAMS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${prog}_main.cpp)
      add_executable(${prog} ${prog}_main.cpp)
      target_link_libraries(${prog} PRIVATE ${target})
      set_property(GLOBAL APPEND PROPERTY MORAVEL_PROGRAMS ${prog})
    endif()
  endforeach()

  if(tests)
    add_executable(${target}_test ${tests})
    target_link_libraries(${target}_test PRIVATE ${target} test_main)
    target_compile_definitions(${target}_test PRIVATE
      TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
      TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    gtest_discover_tests(${target}_test
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
