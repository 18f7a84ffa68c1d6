# Checks that no object file of the tests calls what Qt Test's verification
# macros expand to. Unlike a look at the source lines, this also finds a macro
# split over lines, one made by token pasting or by another macro, and one in
# an included file of any name, as the compiler saw them.
# Run as: cmake -DNM=<nm> -DOBJECTS=<object files, comma-separated> -P check_test_symbols.cmake
if(NOT NM OR NOT OBJECTS)
  message(FATAL_ERROR "check_test_symbols: give -DNM=<nm> -DOBJECTS=<a.o,b.o,...>")
endif()

# QVERIFY*, QFAIL, QCOMPARE*, QTRY_* (through these), QSKIP, QEXPECT_FAIL,
# QFETCH*, QTEST and the QVERIFY_THROWS_* family.
set(_calls "QTest::(qVerify|qFail|qCompare|compare_helper|reportResult|qSkip|qExpectFail|qData|qGlobalData|qElementData|qTest|qCaught)[^A-Za-z0-9_]")
string(REPLACE "," ";" _objects "${OBJECTS}")
list(LENGTH _objects _count)
# One line per symbol, each led by its object file's name.
execute_process(COMMAND ${NM} -A -C ${_objects} OUTPUT_VARIABLE _symbols RESULT_VARIABLE _rc ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "check_test_symbols: ${NM} cannot read the object files: ${_err}")
endif()
string(REGEX MATCHALL "[^\n]*${_calls}" _lines "${_symbols}")
set(_found "")
foreach(_object ${_objects})
  set(_hits "")
  foreach(_line ${_lines})
    string(FIND "${_line}" "${_object}:" _at)
    if(_at EQUAL 0)
      string(REGEX MATCH "${_calls}" _hit "${_line}")
      string(REGEX REPLACE "[^A-Za-z0-9_]$" "" _hit "${_hit}")
      list(APPEND _hits ${_hit})
    endif()
  endforeach()
  if(_hits)
    list(REMOVE_DUPLICATES _hits)
    list(JOIN _hits ", " _hits)
    # CMakeFiles/<target>.dir/<source>.o names its source.
    string(REGEX REPLACE "^.*/CMakeFiles/[^/]+\\.dir/(\\./)?" "" _source "${_object}")
    string(REGEX REPLACE "\\.o$" "" _source "${_source}")
    string(APPEND _found "\n  ${_source}: ${_hits}")
  endif()
endforeach()

if(_found)
  message(FATAL_ERROR "Qt Test verification macros cannot fail a GoogleTest test; "
    "wait with ASSERT_TRUE(QTest::qWaitFor(...)) and check with EXPECT_/ASSERT_. "
    "These object files call them:${_found}")
endif()
message(STATUS "check_test_symbols: none of ${_count} object files calls a Qt Test verification")
