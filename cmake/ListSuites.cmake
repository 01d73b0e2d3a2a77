# cmake -DEXE=<test executable> -DTARGET=<name> -DOUT=<file> -DWORKDIR=<dir>
#       -DBUILD_DIR=<dir> -DCOST=<n> [-DSECONDS=<file>]
#       [-DFIXTURES=<suite>=<fixture>,...] -P ListSuites.cmake
# Writes one ctest test per test suite of a googletest executable: the suite's
# tests run in one process, which spares the sanitizers' start-up and exit for
# every test but keeps the suites apart and parallel. A suite that takes much
# longer than the others is split into shards, each a ctest test of its own
# running every n-th of its tests (googletest's sharding), so that no single
# suite holds the whole run's end.
execute_process(COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed: ${rc}")
endif()

# The seconds each long suite took in a whole run ("<target>:<suite> <n>",
# "whole" after those never split, "shards <n>" after those split into that
# many, each making the suite's set-up again).
if(SECONDS AND EXISTS "${SECONDS}")
  file(STRINGS "${SECONDS}" rows REGEX "^[^# \t]+ [0-9]+( whole| shards [0-9]+)?$")
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^([^ ]+) ([0-9]+)( whole| shards ([0-9]+))?$" matched "${row}")
    string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" key)
    set("seconds_${key}" "${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_3 STREQUAL " whole")
      set("shards_${key}" 1)
    elseif(CMAKE_MATCH_4)
      set("shards_${key}" "${CMAKE_MATCH_4}")
    endif()
  endforeach()
endif()
# Suites whose shards require a ctest fixture (what it makes, once for all
# of them, is in <build>/fixtures/<fixture>).
if(FIXTURES)
  string(REPLACE "," ";" fixture_rows "${FIXTURES}")
  foreach(row IN LISTS fixture_rows)
    if(row MATCHES "^([^=]+)=(.+)$")
      string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" key)
      set("fixture_${key}" "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()
# A shard takes about this many seconds of a suite's run in the table (a
# whole run at -j6 on a busy machine): on two cores at four jobs a test runs
# up to about twice as long, and no shard should pass a minute there.
set(shard_seconds 20)
# Suites that start a second node take turns on each of these addresses; a
# shard's address is chosen round the list, starting where the executable's
# name puts it, so shards of one suite run side by side.
set(second_node_addresses 127.0.0.3 127.0.0.4 127.0.0.5 127.0.0.6 127.0.0.7 127.0.0.8 127.0.0.9 127.0.0.10)
list(LENGTH second_node_addresses second_node_count)
string(MD5 hash "${TARGET}")
string(SUBSTRING "${hash}" 0 1 first)
math(EXPR second_node_next "0x${first} % ${second_node_count}")

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
set(count 0)
# ReplaySeed replays the seed its environment names (make soak): a tool run
# by hand, not a test of its own.
macro(flush_suite)
  if(suite AND count GREATER 0 AND NOT suite STREQUAL "ReplaySeed")
    string(MAKE_C_IDENTIFIER "${TARGET}:${suite}" key)
    set(shards 1)
    if(DEFINED "seconds_${key}")
      # Longest first in a tree with no timings of its own yet.
      set(seconds "${seconds_${key}}")
      math(EXPR shards "(${seconds} + ${shard_seconds} - 1) / ${shard_seconds}")
      if(DEFINED "shards_${key}")
        set(shards "${shards_${key}}")
      endif()
      if(shards GREATER count)
        set(shards ${count})
      endif()
      math(EXPR cost "${seconds} / ${shards}")
    else()
      # Below every suite of the table, costlier executables and the suites
      # run on both databases, which start a PostgreSQL server, first.
      set(cost "${COST}")
      if(suite MATCHES "^Drivers/")
        math(EXPR cost "${cost} + 50")
      endif()
      math(EXPR cost "${cost} / 50")
    endif()
    # A hung test still ends its shard: five minutes, and two more for each
    # test the shard holds (a test that starts the server can take one on a
    # busy machine), 40 at most.
    math(EXPR per_shard "(${count} + ${shards} - 1) / ${shards}")
    math(EXPR timeout "300 + 120 * ${per_shard}")
    if(timeout GREATER 2400)
      set(timeout 2400)
    endif()
    # Labels pick groups of suites (ctest -L): the randomized calls under
    # faults run their fixed seeds.
    set(labels "")
    if(suite MATCHES "^Randomized(Model)?$")
      set(labels " LABELS randomized")
    endif()
    set(shard 0)
    while(shard LESS shards)
      set(name "${TARGET}:${suite}")
      set(env "PLEXOR_TEST_BUILD_DIR=${BUILD_DIR}")
      if(shards GREATER 1)
        math(EXPR nth "${shard} + 1")
        set(name "${name}:${nth}/${shards}")
        string(APPEND env ";GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
      endif()
      # Suites that start a second call-control node give it an address of
      # its own, which suites running at the same time do not share.
      set(lock "")
      if(suite MATCHES "(^|/)(TwoNodePark|TwoNodes|NewNode|ParkCluster|PoolMove|SupplementaryRoad|FirstPartyPort|Randomized|ReplaySeed|OutageCalls)$")
        list(GET second_node_addresses ${second_node_next} address)
        math(EXPR second_node_next "(${second_node_next} + 1) % ${second_node_count}")
        set(lock " RESOURCE_LOCK second_node_${address}")
        string(APPEND env ";PLEXOR_TEST_SECOND_NODE=${address}")
      endif()
      string(MAKE_C_IDENTIFIER "${suite}" suite_key)
      if(DEFINED "fixture_${suite_key}")
        string(APPEND lock " FIXTURES_REQUIRED ${fixture_${suite_key}}")
        string(APPEND env ";PLEXOR_TEST_FIXTURES=${BUILD_DIR}/fixtures")
      endif()
      string(APPEND script
        "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
        " TIMEOUT ${timeout} COST ${cost}${lock}${labels} ENVIRONMENT [==[${env}]==])\n")
      math(EXPR shard "${shard} + 1")
    endwhile()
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
