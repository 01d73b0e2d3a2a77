# plexor_layer(<target> [DEPS <libs>...] [ALONE <names>...] [UNBATCHED])
# One static library per layer folder, built from every .cpp in that folder
# and its subfolders, in batches (plexor_library) unless UNBATCHED. Includes
# are written from the repository root:
#   #include "Sdl/runtime/SdlSignal.h"
function(plexor_layer target)
  cmake_parse_arguments(L "UNBATCHED" "" "DEPS;ALONE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A layer of headers only (or one just begun).
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${L_DEPS} Threads::Threads)
    return()
  endif()
  if(L_UNBATCHED)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    plexor_library(${target} ${srcs} ALONE ${L_ALONE})
  endif()
  target_link_libraries(${target} PUBLIC ${L_DEPS} Threads::Threads)
endfunction()

# plexor_library(<target> <sources>... [ALONE <names>...])
# A static library whose units compile in batches of PLEXOR_LIBRARY_BATCH,
# as the test units do: most of a library unit's time is its headers, read
# once a batch instead of once a unit. A unit defining a file-level name its
# batch already has begins the next batch (plexor_unit_names); units whose
# clash that cannot see (two headers that cannot be included together) are
# listed ALONE.
function(plexor_library target)
  cmake_parse_arguments(L "" "" "ALONE" ${ARGN})
  plexor_batched_sources(units ${target} ${L_UNPARSED_ARGUMENTS} ALONE ${L_ALONE} SIZE ${PLEXOR_LIBRARY_BATCH} NAMES)
  add_library(${target} STATIC ${units})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Test units are compiled in batches of PLEXOR_UNITY_BATCH: each batch is one
# generated unit that includes its sources by their path from the tree's root,
# so googletest, the fixtures and the headers they share are compiled once a
# batch rather than once a unit, and the generated text is the same in every
# clone (the compiler cache serves them all). The units of a batch share one
# scope: a unit whose names (in an anonymous namespace, static, or a macro)
# clash with another's is listed ALONE and compiled by itself.
set(PLEXOR_UNITY_BATCH 6 CACHE STRING "Test units compiled as one (1: each by itself)")
set(PLEXOR_LIBRARY_BATCH 6 CACHE STRING "Library units compiled as one (1: each by itself)")

# Units that cannot share a batch's scope (ALONE, or every unit of an
# UNBATCHED program) still share their headers, in batches of
# PLEXOR_WRAPPED_BATCH: each unit sits inside a namespace of its own, after
# the headers it includes, so its names (anonymous namespace, statics,
# helpers and overloads) meet no other unit's. A unit that leaves a macro
# defined, or lies outside the tree, is compiled by itself.
set(PLEXOR_WRAPPED_BATCH 4 CACHE STRING "Units kept apart, compiled as one with a namespace each (1: each by itself)")
# Programs whose units kept apart stay each by itself: the signal tests, some
# of whose headers cannot be included together.
set(PLEXOR_UNWRAPPED test_signals)

# plexor_write_batches(<out> <target> <kind> <size> <sources>... [NAMES] [LONE_AS_IS])
# The one batching loop: sources (paths from the tree's root) go, in order,
# into generated units <target>_batches/<kind>_N.cpp of at most <size> each,
# each unit's text made by plexor_<kind>_text. With NAMES a unit goes to the
# first batch still open whose units' file-level names do not clash with its
# own (a new batch when none is), and a batch closes when full or after a
# unit with a file-level using-directive; with LONE_AS_IS a last batch of
# one unit is that unit compiled as it is. <out> gets the generated units, the lone unit
# and the batched sources, marked as headers; batches of an earlier
# configure that are no longer made are removed.
function(plexor_write_batches out target kind size)
  cmake_parse_arguments(W "NAMES;LONE_AS_IS" "" "" ${ARGN})
  set(sources ${W_UNPARSED_ARGUMENTS})
  set(units "")
  set(members "")
  set(text "")
  set(seen "")
  set(taken "")
  set(count 0)
  set(index 0)
  set(names_ends OFF)
  if(kind STREQUAL "wrapped")
    set(title "units compiled as one, each in a namespace of its own.")
  else()
    set(title "units compiled as one.")
  endif()
  # Written only when its text changes, so a new configure rebuilds nothing.
  macro(plexor_flush_batch)
    set(batch ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/${kind}_${index}.cpp)
    file(CONFIGURE OUTPUT ${batch} CONTENT "// ${target}: ${title}\n${text}")
    # Types of a unit's anonymous namespace now live in an included file.
    set_source_files_properties(${batch} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    list(APPEND units ${batch})
    set(text "")
    set(seen "")
    set(taken "")
    set(count 0)
    math(EXPR index "${index} + 1")
  endmacro()
  # Units whose names clash with the batch being filled wait for a later one
  # rather than end it: a library whose units share a few constant names
  # (one unit a batch, most of them, when each clash ended its batch) is
  # compiled in about as many batches as its size asks: the server's in 31
  # instead of 62, 204 CPU-s instead of 264 (side by side, under load). Each
  # open batch's text, names and count are kept under its number until it
  # closes.
  macro(plexor_write_named_batches)
    set(open "")
    foreach(rel IN LISTS sources)
      plexor_unit_names(names ${PROJECT_SOURCE_DIR}/${rel})
      plexor_unit_apart(apart ${PROJECT_SOURCE_DIR}/${rel})
      set(into "")
      foreach(candidate IN LISTS open)
        if(NOT apart_${candidate} STREQUAL apart)
          continue()
        endif()
        set(clash OFF)
        foreach(n IN LISTS names)
          if(n IN_LIST taken_${candidate})
            set(clash ON)
            break()
          endif()
        endforeach()
        if(NOT clash)
          set(into ${candidate})
          break()
        endif()
      endforeach()
      if(into STREQUAL "")
        set(into ${index})
        math(EXPR index "${index} + 1")
        list(APPEND open ${into})
        set(text_${into} "")
        set(apart_${into} "${apart}")
        set(taken_${into} "")
        set(count_${into} 0)
      endif()
      set(text "${text_${into}}")
      cmake_language(CALL plexor_${kind}_text ${rel} ${count_${into}})
      set(text_${into} "${text}")
      list(APPEND taken_${into} ${names})
      list(APPEND members ${rel})
      math(EXPR count_${into} "${count_${into}} + 1")
      if(count_${into} EQUAL size OR names_ends)
        plexor_close_named_batch(${into})
      endif()
    endforeach()
    foreach(left_open IN LISTS open)
      plexor_close_named_batch(${left_open})
    endforeach()
  endmacro()
  macro(plexor_close_named_batch number)
    set(batch ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/${kind}_${number}.cpp)
    file(CONFIGURE OUTPUT ${batch} CONTENT "// ${target}: ${title}\n${text_${number}}")
    set_source_files_properties(${batch} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    list(APPEND units ${batch})
    list(REMOVE_ITEM open ${number})
  endmacro()
  if(W_NAMES)
    plexor_write_named_batches()
    set(sources "")
  endif()
  list(LENGTH sources left)
  foreach(rel IN LISTS sources)
    if(W_NAMES)
      plexor_unit_names(names ${PROJECT_SOURCE_DIR}/${rel})
      set(clash OFF)
      foreach(n IN LISTS names)
        if(n IN_LIST taken)
          set(clash ON)
          break()
        endif()
      endforeach()
      if(clash AND count GREATER 0)
        plexor_flush_batch()
      endif()
      list(APPEND taken ${names})
    endif()
    cmake_language(CALL plexor_${kind}_text ${rel} ${count})
    list(APPEND members ${rel})
    math(EXPR count "${count} + 1")
    math(EXPR left "${left} - 1")
    if(W_LONE_AS_IS AND left EQUAL 0 AND count EQUAL 1)
      list(POP_BACK members lone)
      list(APPEND units ${PROJECT_SOURCE_DIR}/${lone})
    elseif(count EQUAL size OR left EQUAL 0 OR names_ends)
      plexor_flush_batch()
    endif()
  endforeach()
  file(GLOB stale ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/${kind}_*.cpp)
  foreach(old IN LISTS stale)
    if(NOT old IN_LIST units)
      file(REMOVE ${old})
    endif()
  endforeach()
  foreach(rel IN LISTS members)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${rel} PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND units ${PROJECT_SOURCE_DIR}/${rel})
  endforeach()
  set(${out} ${units} PARENT_SCOPE)
endfunction()

# A unit of a unity batch: its include.
macro(plexor_batch_text rel count)
  string(APPEND text "#include \"${rel}\"\n")
endmacro()

# A unit kept apart: before it, the includes no earlier unit of the batch
# had, those written from its own folder as from the root, so none of them
# is read again inside its namespace; then the unit inside a namespace of
# its own. A named namespace the unit opens is one of the wrapper's, which
# sees the names of the namespace of that name outside (and of each one
# around it): the unit reads the names its headers declare as before.
macro(plexor_wrapped_text rel count)
  get_filename_component(dir ${rel} DIRECTORY)
  file(STRINGS ${PROJECT_SOURCE_DIR}/${rel} opened REGEX "^namespace +[A-Za-z_][A-Za-z0-9_:]* *{")
  set(paths "")
  foreach(line IN LISTS opened)
    string(REGEX REPLACE "^namespace +([A-Za-z_][A-Za-z0-9_:]*).*" "\\1" name "${line}")
    string(REPLACE "::" ";" parts "${name}")
    set(path "")
    foreach(part IN LISTS parts)
      if(path)
        string(APPEND path "::")
      endif()
      string(APPEND path ${part})
      list(APPEND paths ${path})
    endforeach()
  endforeach()
  file(STRINGS ${PROJECT_SOURCE_DIR}/${rel} lines REGEX "^#include ")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#include \"([^\"]+)\"")
      set(name ${CMAKE_MATCH_1})
      if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${name} AND EXISTS ${PROJECT_SOURCE_DIR}/${dir}/${name})
        set(line "#include \"${dir}/${name}\"")
      endif()
    endif()
    if(NOT line IN_LIST seen)
      list(APPEND seen "${line}")
      string(APPEND text "${line}\n")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES paths)
  foreach(path IN LISTS paths)
    string(APPEND text "namespace ${path} {}\n")
  endforeach()
  string(APPEND text "namespace plexor_unit_${count} {\n")
  foreach(path IN LISTS paths)
    string(APPEND text "namespace ${path} { using namespace ::${path}; }\n")
  endforeach()
  string(APPEND text "#include \"${rel}\"\n}  // namespace plexor_unit_${count}\n")
endmacro()

# plexor_wrapped_sources(<out> <target> <sources>...)
# The units to compile for sources kept apart: wrapped batches and the units
# that stay alone.
function(plexor_wrapped_sources out target)
  set(units "")
  set(wrapped "")
  foreach(src IN LISTS ARGN)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    set(defined "")
    if(NOT rel MATCHES "^\\.\\.")
      file(STRINGS ${src} lines REGEX "^(#(define|undef) |namespace +[A-Za-z_][A-Za-z0-9_:]* *{)")
      foreach(line IN LISTS lines)
        if(line MATCHES "^namespace")
          continue()
        elseif(line MATCHES "^#define +([A-Za-z_][A-Za-z0-9_]*)")
          list(APPEND defined ${CMAKE_MATCH_1})
        elseif(line MATCHES "^#undef +([A-Za-z_][A-Za-z0-9_]*)")
          list(REMOVE_ITEM defined ${CMAKE_MATCH_1})
        endif()
      endforeach()
    endif()
    if(PLEXOR_WRAPPED_BATCH LESS_EQUAL 1 OR defined OR rel MATCHES "^\\.\\.")
      list(APPEND units ${src})
    else()
      list(APPEND wrapped ${rel})
    endif()
  endforeach()
  plexor_write_batches(batches ${target} wrapped ${PLEXOR_WRAPPED_BATCH} ${wrapped} LONE_AS_IS)
  set(${out} ${units} ${batches} PARENT_SCOPE)
endfunction()

# Headers that declare names another header declares too: a unit that
# includes one of them shares a batch only with units that include the
# same one (plexor_unit_apart), never with a unit whose headers clash.
# SignalsSupplementaryDigitAnalysis.h names the pattern types as
# db/DeviceRecords.h does.
set(PLEXOR_APART_HEADERS signals/SignalsSupplementaryDigitAnalysis.h)

# plexor_unit_apart(<out> <source>)
# The first of PLEXOR_APART_HEADERS the unit includes, or empty.
function(plexor_unit_apart out src)
  set(${out} "" PARENT_SCOPE)
  if(NOT PLEXOR_APART_HEADERS)
    return()
  endif()
  file(STRINGS ${src} lines REGEX "^#include \"")
  foreach(header IN LISTS PLEXOR_APART_HEADERS)
    foreach(line IN LISTS lines)
      if(line STREQUAL "#include \"${header}\"")
        set(${out} ${header} PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

# plexor_unit_names(<out> <source>)
# The names a unit defines at file level, as its lines that start in the
# first column show them: functions and variables, types, aliases and macros
# (qualified definitions, Class::member, are not file-level names). Two units
# that define one name do not share a batch; <out>_ends is ON for a unit
# with a file-level using-directive, which ends its batch so that the
# directive reaches no other unit.
function(plexor_unit_names out src)
  file(STRINGS ${src} lines REGEX "^[A-Za-z#]")
  set(names "")
  set(ends OFF)
  set(words void int bool char auto const static inline constexpr unsigned operator override final noexcept class struct)
  foreach(line IN LISTS lines)
    set(name "")
    if(line MATCHES "^using +namespace")
      set(ends ON)
    elseif(line MATCHES "^namespace([ {]|$)")
      # A named namespace opens again in every unit that writes it.
    elseif(line MATCHES "^using +([A-Za-z_][A-Za-z0-9_:]*::)?([A-Za-z_][A-Za-z0-9_]*) *$")
      set(name ${CMAKE_MATCH_2})
    elseif(line MATCHES "^#define +([A-Za-z_][A-Za-z0-9_]*)")
      set(name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(struct|class|union|enum|enum class|enum struct) +([A-Za-z_][A-Za-z0-9_]*)")
      set(name ${CMAKE_MATCH_2})
    elseif(line MATCHES "^(template *<[^>]*> *)?using +([A-Za-z_][A-Za-z0-9_]*) *=")
      set(name ${CMAKE_MATCH_2})
    elseif(line MATCHES "^[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *([(=[{]|$)")
      set(name ${CMAKE_MATCH_1})
    endif()
    if(name AND NOT name IN_LIST words)
      list(APPEND names ${name})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
  set(${out}_ends ${ends} PARENT_SCOPE)
endfunction()

# plexor_batched_sources(<out> <target> <sources>... [ALONE <names>...] [SIZE <n>] [NAMES] [WRAP])
# The units to compile for these sources: the batches and the units alone.
# SIZE is the batch size (PLEXOR_UNITY_BATCH by default); with NAMES a batch
# also ends where the next unit's file-level names clash with it; with WRAP
# the units alone compile in wrapped batches (plexor_wrapped_sources).
function(plexor_batched_sources out target)
  cmake_parse_arguments(B "NAMES;WRAP" "SIZE" "ALONE" ${ARGN})
  if(NOT B_SIZE)
    set(B_SIZE ${PLEXOR_UNITY_BATCH})
  endif()
  set(srcs ${B_UNPARSED_ARGUMENTS})
  list(SORT srcs)
  set(alone "")
  set(batched "")
  foreach(src IN LISTS srcs)
    get_filename_component(name ${src} NAME)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    if(B_SIZE LESS_EQUAL 1 OR name IN_LIST B_ALONE OR rel MATCHES "^\\.\\.")
      list(APPEND alone ${src})
    else()
      list(APPEND batched ${rel})
    endif()
  endforeach()
  if(B_WRAP)
    plexor_wrapped_sources(alone ${target} ${alone})
  endif()
  set(names "")
  if(B_NAMES)
    set(names NAMES)
  endif()
  plexor_write_batches(batches ${target} batch ${B_SIZE} ${batched} ${names})
  set(units ${alone} ${batches})
  set(${out} ${units} PARENT_SCOPE)
endfunction()

# plexor_layer_tests(<target> [DEPS <libs>...] [COST <n>] [ALONE <names>...] [UNBATCHED]
#                    [FIXTURES <suite>=<fixture>...])
# One test executable per layer folder under tests/, every .cpp in it; COST
# puts its suites ahead of cheaper ones when ctest has no timings yet (after
# those cmake/SuiteSeconds.txt names, which start longest first); ALONE
# names units compiled by themselves, out of the batches; UNBATCHED compiles
# every unit by itself. Every shard of a suite FIXTURES names requires that
# ctest fixture, which leaves what it makes in
# <build>/fixtures/<fixture> (PLEXOR_TEST_FIXTURES names <build>/fixtures).
function(plexor_layer_tests target)
  cmake_parse_arguments(L "UNBATCHED" "COST" "DEPS;ALONE;FIXTURES" ${ARGN})
  if(NOT L_COST)
    set(L_COST 0)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A subfolder with a CMakeLists.txt of its own is an executable of its own.
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file IN LISTS own_lists)
    get_filename_component(own_dir ${list_file} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${own_dir}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  if(target IN_LIST PLEXOR_UNWRAPPED)
    set(wrap "")
    file(GLOB stale ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/wrapped_*.cpp)
    if(stale)
      file(REMOVE ${stale})
    endif()
  else()
    set(wrap WRAP)
  endif()
  if(L_UNBATCHED AND wrap)
    plexor_wrapped_sources(units ${target} ${srcs})
  elseif(L_UNBATCHED)
    set(units ${srcs})
  else()
    plexor_batched_sources(units ${target} ${srcs} ALONE ${L_ALONE} ${wrap})
  endif()
  if(PLEXOR_SANITIZE)
    list(APPEND units ${PROJECT_SOURCE_DIR}/tests/LeakSuppressions.cpp)
  endif()
  add_executable(${target} ${units})
  if(PLEXOR_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A test program's own address checks as calls rather than inline: the
    # same checks, and the ten costliest test units (ccache off, side by side
    # under load) compiled in 369 CPU-s instead of 417, 11 % less, with no
    # change to the tests' run time; the code under test keeps its checks
    # inline. A header precompiled of googletest, gmock and the common
    # standard headers saved 3 % for 90 MB more a unit: not kept (measured
    # again with googletest, gmock and 15 standard headers: a 124 MB header,
    # six test batches in 1 to 10 % more or less time, no gain).
    # A test program's own units unoptimised: its code is the tests' steps
    # and waits, and a test batch compiles in 5 to 20 % less time than at
    # -Og (side by side, under load); the code under test stays at -Og.
    # Unoptimised, GCC also pairs each signal class's own operator new with
    # the base's operator delete on a constructor's unwinding path, which
    # it does not at -Og: that warning stays as it was, off.
    # A test program's own units carry the address checks but not the
    # undefined-behaviour ones: the code under test, its libraries, keeps
    # both. Three test batches of the costliest (ccache off, side by side
    # under load) compiled in 31 to 33 % less time (27.8 to 18.6 s, 44.2
    # to 30.5 s, 39.2 to 27.1 s) and up to 30 % less memory.
    # Nor are a test program's own loads and stores checked: its stack
    # frames and globals keep their poisoned margins, so the code under test
    # running past a test's buffer or using one out of its scope is still
    # caught, and five test batches compiled in 8 to 15 % less time (side
    # by side, under load).
    target_compile_options(${target} PRIVATE --param=asan-instrumentation-with-call-threshold=0 -O0
      --param=asan-instrument-reads=0 --param=asan-instrument-writes=0
      -Wno-mismatched-new-delete -fno-sanitize=undefined)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${L_DEPS} plexor_support GTest::gtest GTest::gmock GTest::gtest_main)
  # One ctest test per suite, listed when the executable is built.
  string(REPLACE ";" "," fixtures "${L_FIXTURES}")
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(OUTPUT ${suites}
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DTARGET=${target} -DOUT=${suites}
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DCOST=${L_COST}
      "-DFIXTURES=${fixtures}"
      -DSECONDS=${PROJECT_SOURCE_DIR}/cmake/SuiteSeconds.txt -P ${PROJECT_SOURCE_DIR}/cmake/ListSuites.cmake
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/ListSuites.cmake ${PROJECT_SOURCE_DIR}/cmake/SuiteSeconds.txt
    VERBATIM)
  add_custom_target(${target}_suites ALL DEPENDS ${suites})
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [==[${suites}]==])\n  include([==[${suites}]==])\n"
    "else()\n  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# plexor_fuzz_target(<name> DEPS <libs>... [WHOLE <libs>...] [RUNS <n>] [ARGS <flags>...])
# A fuzz target from fuzz/<name>.cc of a test folder. WHOLE libraries are
# linked whole, so every type object they define registers. The seeds are
# fuzz/corpus/<short>/, <short> being the name without its "fuzz_" prefix,
# and fuzz/found/<short>/ what `make fuzz-merge` kept of the runs; its test
# replays both.
# With clang it is a libFuzzer program: its test runs a bounded number of
# runs, new inputs go to the build folder (never to the seeds), and `make
# fuzz` runs each for a given time. With any other compiler it is a plain
# program (tests/FuzzSeeds.cpp) whose test runs the entry point over the
# seeds, so every target builds and its seeds pass in every test build.
option(PLEXOR_FUZZ "Build the fuzz targets" ON)
function(plexor_fuzz_target name)
  cmake_parse_arguments(F "" "RUNS" "DEPS;WHOLE;ARGS" ${ARGN})
  if(NOT PLEXOR_FUZZ)
    return()
  endif()
  set(libfuzzer OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(libfuzzer ON)
  endif()
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  string(REGEX REPLACE "^fuzz_" "" short ${name})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${short})
  set(kept ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/found/${short})
  if(EXISTS ${kept})
    list(APPEND seeds ${kept})
  endif()
  if(libfuzzer)
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}.cc)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    if(NOT TARGET plexor_fuzz_seeds)
      set(main ${PROJECT_SOURCE_DIR}/tests/FuzzSeeds.cpp)
      if(PLEXOR_SANITIZE)
        list(APPEND main ${PROJECT_SOURCE_DIR}/tests/LeakSuppressions.cpp)
      endif()
      add_library(plexor_fuzz_seeds OBJECT ${main})
    endif()
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}.cc $<TARGET_OBJECTS:plexor_fuzz_seeds>)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(PLEXOR_SANITIZE OR libfuzzer)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/FuzzLeakOptions.cpp)
  endif()
  # Ahead of the libraries on the command line: their members are then taken
  # from these whole archives, and the rest resolves from the libraries.
  foreach(lib IN LISTS F_WHOLE)
    target_link_options(${name} PRIVATE "LINKER:--whole-archive" $<TARGET_FILE:${lib}> "LINKER:--no-whole-archive")
    add_dependencies(${name} ${lib})
  endforeach()
  target_link_libraries(${name} PRIVATE ${F_DEPS} ${F_WHOLE})
  if(NOT TARGET plexor_fuzz)
    add_custom_target(plexor_fuzz)
  endif()
  add_dependencies(plexor_fuzz ${name})
  if(NOT libfuzzer)
    add_test(NAME ${short}_fuzz COMMAND ${name} ${seeds})
    return()
  endif()
  set(found ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus/${short})
  file(MAKE_DIRECTORY ${found})
  set(dirs ${found})
  foreach(dir IN LISTS seeds)
    if(EXISTS ${dir})
      list(APPEND dirs ${dir})
    endif()
  endforeach()
  add_test(NAME ${short}_fuzz COMMAND ${name} -runs=${F_RUNS} -seed=1 ${F_ARGS} ${dirs})
endfunction()

# plexor_folder_layer(<target> <folder> [DEPS <libs>...] [ALONE <names>...])
# One static library from the .cpp files of one folder (not its subfolders),
# for layers that share a parent folder: Sdl/runtime, Sdl/net, Sdl/net/tls...
function(plexor_folder_layer target folder)
  cmake_parse_arguments(L "" "" "DEPS;ALONE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  plexor_library(${target} ${srcs} ALONE ${L_ALONE})
  target_link_libraries(${target} PUBLIC ${L_DEPS} Threads::Threads)
endfunction()
