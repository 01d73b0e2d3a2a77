# cmake -DLIST_SUITES=<cmake/ListSuites.cmake> -DWORK=<folder> -P ListSuitesCheck.cmake
# The ctest tests ListSuites.cmake writes for a stand-in executable's listing:
# a long suite's shards run each of its tests once, a suite marked whole and
# one the table does not name stay one test, a suite given its shards gets
# that many, the table's suites come first, shards that start a second
# node each get an address and its lock, and the shards of a suite that
# requires a fixture require it and are told where it leaves what it made.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/listing.txt"
  "Long.\n  A\n  B\n  C\n  D\n  DISABLED_E\n"
  "Whole.\n  A\n  B\n"
  "Set.\n  A\n  B\n  C\n  D\n  E\n"
  "Short.\n  A\n"
  "Drivers/TwoNodes.\n  X/SQLite  # GetParam() = 0\n  X/PostgreSQL  # GetParam() = 1\n")
file(WRITE "${WORK}/fake" "#!/bin/sh\ncat '${WORK}/listing.txt'\n")
file(CHMOD "${WORK}/fake" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE "${WORK}/seconds.txt"
  "# a comment\nfake:Long 200\nfake:Whole 200 whole\nfake:Set 200 shards 3\nfake:Drivers/TwoNodes 50\nother:Short 90\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DEXE=${WORK}/fake -DTARGET=fake -DOUT=${WORK}/out.cmake -DWORKDIR=${WORK}
  -DBUILD_DIR=${WORK} -DCOST=100 -DSECONDS=${WORK}/seconds.txt "-DFIXTURES=Set=made_once,Drivers/TwoNodes=two"
  -P ${LIST_SUITES} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ListSuites.cmake failed: ${rc}")
endif()
file(STRINGS "${WORK}/out.cmake" props REGEX "^set_tests_properties")

set(failures "")
# The written value of a field of one ctest test.
function(field out what name)
  string(MAKE_C_IDENTIFIER "${name}" key)
  set(${out} "${${what}_${key}}" PARENT_SCOPE)
endfunction()
function(expect_equal what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    set(failures "${failures}  ${what}: \"${actual}\", not \"${expected}\"\n" PARENT_SCOPE)
  endif()
endfunction()
# One row a ctest test: its name, cost, shard, total, second node and lock.
set(names "")
foreach(p IN LISTS props)
  string(REGEX MATCH "^set_tests_properties\\(\\[==\\[([^]]+)\\]==\\]" _ "${p}")
  set(n "${CMAKE_MATCH_1}")
  list(APPEND names "${n}")
  string(MAKE_C_IDENTIFIER "${n}" key)
  string(REGEX MATCH " COST ([0-9]+)" _ "${p}")
  set("cost_${key}" "${CMAKE_MATCH_1}")
  string(REGEX MATCH "GTEST_TOTAL_SHARDS=([0-9]+);GTEST_SHARD_INDEX=([0-9]+)" _ "${p}")
  set("total_${key}" "${CMAKE_MATCH_1}")
  set("index_${key}" "${CMAKE_MATCH_2}")
  string(REGEX MATCH "PLEXOR_TEST_SECOND_NODE=([0-9.]+)" _ "${p}")
  set("node_${key}" "${CMAKE_MATCH_1}")
  string(REGEX MATCH "RESOURCE_LOCK ([^ ]+)" _ "${p}")
  set("lock_${key}" "${CMAKE_MATCH_1}")
  string(REGEX MATCH "FIXTURES_REQUIRED ([^ ]+)" _ "${p}")
  set("fixture_${key}" "${CMAKE_MATCH_1}")
  string(REGEX MATCH "PLEXOR_TEST_FIXTURES=([^];]+)" _ "${p}")
  set("fixtures_${key}" "${CMAKE_MATCH_1}")
endforeach()

expect_equal("the tests" "${names}" "fake:Long:1/4;fake:Long:2/4;fake:Long:3/4;fake:Long:4/4;fake:Whole;\
fake:Set:1/3;fake:Set:2/3;fake:Set:3/3;fake:Short;fake:Drivers/TwoNodes:1/2;fake:Drivers/TwoNodes:2/2")
# Every shard of the long suite once: googletest runs each of its four
# tests in exactly one of them.
foreach(i 1 2 3 4)
  math(EXPR index "${i} - 1")
  field(total total "fake:Long:${i}/4")
  field(at index "fake:Long:${i}/4")
  expect_equal("fake:Long:${i}/4's shards" "${total}" 4)
  expect_equal("fake:Long:${i}/4's shard" "${at}" "${index}")
endforeach()
# A suite given its shards: that many, whatever its seconds.
foreach(i 1 2 3)
  math(EXPR index "${i} - 1")
  field(total total "fake:Set:${i}/3")
  field(at index "fake:Set:${i}/3")
  expect_equal("fake:Set:${i}/3's shards" "${total}" 3)
  expect_equal("fake:Set:${i}/3's shard" "${at}" "${index}")
endforeach()
field(whole total "fake:Whole")
expect_equal("the whole suite's shards" "${whole}" "")
field(short total "fake:Short")
expect_equal("the short suite's shards" "${short}" "")
# Longest first: the table's suites before one it leaves out, whatever the
# executable's own cost.
field(long cost "fake:Long:1/4")
field(short cost "fake:Short")
field(whole cost "fake:Whole")
expect_equal("the whole suite's cost" "${whole}" 200)
expect_equal("a long suite's shard's cost" "${long}" 50)
if(short GREATER_EQUAL long)
  string(APPEND failures "  the short suite costs ${short}, not less than a shard of the long suite's ${long}\n")
endif()
# Second nodes: each shard an address of its own, locked by that address.
field(a node "fake:Drivers/TwoNodes:1/2")
field(b node "fake:Drivers/TwoNodes:2/2")
field(lock_a lock "fake:Drivers/TwoNodes:1/2")
field(lock_b lock "fake:Drivers/TwoNodes:2/2")
if(a STREQUAL "" OR a STREQUAL b)
  string(APPEND failures "  the two shards' second nodes are \"${a}\" and \"${b}\"\n")
endif()
expect_equal("the first shard's lock" "${lock_a}" "second_node_${a}")
expect_equal("the second shard's lock" "${lock_b}" "second_node_${b}")
field(none node "fake:Long:1/4")
field(none_lock lock "fake:Long:1/4")
expect_equal("a suite with no second node's address" "${none}" "")
expect_equal("a suite with no second node's lock" "${none_lock}" "")
# Fixtures: every shard of the suites named, and no other suite.
foreach(name "fake:Set:1/3" "fake:Set:2/3" "fake:Set:3/3" "fake:Drivers/TwoNodes:1/2" "fake:Drivers/TwoNodes:2/2"
        "fake:Long:1/4" "fake:Whole" "fake:Short")
  set(want "")
  set(want_dir "")
  if(name MATCHES "^fake:Set:")
    set(want made_once)
  elseif(name MATCHES "^fake:Drivers/TwoNodes:")
    set(want two)
  endif()
  if(want)
    set(want_dir "${WORK}/fixtures")
  endif()
  field(fixture fixture "${name}")
  field(dir fixtures "${name}")
  expect_equal("${name}'s fixture" "${fixture}" "${want}")
  expect_equal("${name}'s fixtures folder" "${dir}" "${want_dir}")
endforeach()
if(failures)
  file(READ "${WORK}/out.cmake" written)
  message(FATAL_ERROR "the written tests:\n${written}\nwrong:\n${failures}")
endif()
file(REMOVE_RECURSE "${WORK}")
