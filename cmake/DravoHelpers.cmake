# dravo_add_gtest(NAME name SOURCES ... LIBS ... [QT] [SERIAL])
# One test executable; its cases are registered with CTest one by one.
# QT links the shared main that starts a headless QApplication; SERIAL runs
# each case with no other test beside it (real programs on a virtual screen).
include(GoogleTest)

function(dravo_add_gtest)
  cmake_parse_arguments(T "QT;SERIAL" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  find_package(GTest REQUIRED)
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE dravo_qt_test_main GTest::gtest GTest::gmock ${T_LIBS})
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock ${T_LIBS})
  endif()
  # Fontconfig keeps its caches for the life of the process, in filter tests too.
  target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/LeakSuppressions.cpp)
  target_compile_definitions(${T_NAME} PRIVATE
    DRAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    DRAVO_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  # One variable only: a list would not survive the generated discovery script.
  # Leak suppressions for sanitizer runs live in tests/support/LeakSuppressions.cpp.
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 RUN_SERIAL ${serial})
endfunction()
