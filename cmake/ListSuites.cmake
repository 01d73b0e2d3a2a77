# cmake -DEXE=<test executable> -DTARGET=<name> -DOUT=<file> -DWORKDIR=<dir>
#       -DBUILD_DIR=<dir> -DCOST=<n> -P ListSuites.cmake
# Writes one ctest test per test suite of a googletest executable: the suite's
# tests run in one process, which spares the sanitizers' start-up and exit for
# every test but keeps the suites apart and parallel.
execute_process(COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed: ${rc}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
set(count 0)
macro(flush_suite)
  if(suite AND count GREATER 0)
    # A hung test still ends its suite: five minutes, and two more for each
    # test the suite holds (a test that starts the server can take one on a
    # busy machine), 40 at most.
    math(EXPR timeout "300 + 120 * ${count}")
    if(timeout GREATER 2400)
      set(timeout 2400)
    endif()
    # Long suites start first: those of a costly executable, and those run on
    # both databases, which start a PostgreSQL server.
    set(cost "${COST}")
    if(suite MATCHES "^Drivers/")
      math(EXPR cost "${cost} + 50")
    endif()
    # Suites that start a second node on 127.0.0.3 share its fixed link port:
    # they take turns.
    set(lock "")
    if(suite MATCHES "(^|/)(TwoNodePark|TwoNodes|NewNode|ParkCluster|PoolMove|SupplementaryRoad|FirstPartyPort|Randomized|ReplaySeed|OutageCalls)$")
      set(lock " RESOURCE_LOCK second_node")
    endif()
    # Labels pick groups of suites (ctest -L): the randomized calls under
    # faults run their fixed seeds.
    set(labels "")
    if(suite MATCHES "^Randomized(Model)?$")
      set(labels " LABELS randomized")
    endif()
    string(APPEND script
      "add_test([==[${TARGET}:${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${TARGET}:${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
      " TIMEOUT ${timeout} COST ${cost}${lock}${labels} ENVIRONMENT [==[PLEXOR_TEST_BUILD_DIR=${BUILD_DIR}]==])\n")
  endif()
endmacro()
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ \t]+#.*$" "" line "${line}")
  if(line MATCHES "^([^ \t].*)\\.$")
    set(next "${CMAKE_MATCH_1}")   # the flush's own matching clears it
    flush_suite()
    set(suite "${next}")
    set(count 0)
  elseif(suite AND line MATCHES "^[ \t]+([^ \t]+)$")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      math(EXPR count "${count} + 1")
    endif()
  endif()
endforeach()
flush_suite()
file(WRITE "${OUT}" "${script}")
