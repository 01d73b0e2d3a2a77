# plexor_layer(<target> [DEPS <libs>...])
# One static library per layer folder, built from every .cpp in that folder
# and its subfolders. Includes are written from the repository root:
#   #include "Sdl/SdlSignal.h"
function(plexor_layer target)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A layer of headers only (or one just begun).
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${L_DEPS} Threads::Threads)
    return()
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${L_DEPS} Threads::Threads)
endfunction()

# plexor_layer_tests(<target> [DEPS <libs>...])
# One test executable per layer folder under tests/, every .cpp in it.
function(plexor_layer_tests target)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(PLEXOR_SANITIZE)
    list(APPEND srcs ${PROJECT_SOURCE_DIR}/tests/LeakSuppressions.cpp)
  endif()
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${L_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE PLEXOR_BUILD_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300 ENVIRONMENT "PLEXOR_TEST_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()
