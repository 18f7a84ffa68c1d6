# Checks that no test uses a Qt Test verification macro. Inside a GoogleTest
# test a failing one only returns from the function it stands in, and the test
# is reported as passed; tests wait with ASSERT_TRUE(QTest::qWaitFor(...)) and
# check with GoogleTest's assertions.
# The folder fixtures/ under ROOT holds inputs, not tests, and is not read.
# Run as: cmake -DROOT=<tests folder> -P check_test_waits.cmake
if(NOT ROOT)
  message(FATAL_ERROR "check_test_waits: give -DROOT=<tests folder>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(_macro "(QTRY_[A-Z_]+|QVERIFY[A-Z0-9_]*|QCOMPARE[A-Z_]*|QFAIL|QSKIP|QEXPECT_FAIL|QFETCH)")
set(_found "")
file(GLOB_RECURSE _files ${ROOT}/*.h ${ROOT}/*.hpp ${ROOT}/*.hh ${ROOT}/*.inc ${ROOT}/*.ipp ${ROOT}/*.cpp ${ROOT}/*.cc)
foreach(_file ${_files})
  file(RELATIVE_PATH _rel ${ROOT} ${_file})
  if(_rel MATCHES "^fixtures/")
    continue()
  endif()
  file(STRINGS ${_file} _lines REGEX "(^|[^A-Za-z0-9_])${_macro}[ \t]*\\(")
  # The lines come split at their semicolons: one statement at a time.
  foreach(_line ${_lines})
    string(REGEX MATCH "(^|[^A-Za-z0-9_])${_macro}[ \t]*\\(" _hit "${_line}")
    if(_hit)
      string(REGEX MATCH "${_macro}" _hit "${_hit}")
      string(STRIP "${_line}" _line)
      string(APPEND _found "\n  ${_rel}: ${_hit} in: ${_line}")
    endif()
  endforeach()
endforeach()

if(_found)
  message(FATAL_ERROR "Qt Test verification macros cannot fail a GoogleTest test; "
    "wait with ASSERT_TRUE(QTest::qWaitFor(...)) and check with EXPECT_/ASSERT_:${_found}")
endif()
