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
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 RUN_SERIAL ${serial} LABELS gtest)
  dravo_list_gtest_program(${T_NAME})
endfunction()

# Every GoogleTest program joins the build's list, which
# scripts/run-test-binaries.sh compares with what CTest runs; their discovered
# cases carry the label "gtest" (ctest -LE gtest runs everything else).
function(dravo_list_gtest_program name)
  set_property(GLOBAL APPEND PROPERTY DRAVO_GTEST_PROGRAMS ${name})
endfunction()

# Writes BUILD_DIR/gtest-programs.txt, one program path a line.
function(dravo_write_gtest_program_list)
  get_property(programs GLOBAL PROPERTY DRAVO_GTEST_PROGRAMS)
  set(paths "")
  foreach(program ${programs})
    list(APPEND paths "$<TARGET_FILE:${program}>")
  endforeach()
  string(JOIN "\n" content ${paths})
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/gtest-programs.txt CONTENT "${content}\n")
endfunction()

# dravo_precompile_qt_headers(): with -DDRAVO_PCH=ON every C++ library and
# program of the tree that compiles against Qt gets a precompiled header of
# Qt's containers and value types and the common standard headers (plus
# GoogleTest in test programs). Called once all targets exist, so new targets
# and files need nothing of their own; a target with the property DRAVO_NO_PCH
# set keeps out. Off by default: with GCC 12 the files compiled slower with it
# than without (the header is large, each file loads all of it).
function(dravo_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    dravo_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every target of the project that compiles sources (no custom or imported ones).
function(dravo_compiled_targets out)
  dravo_collect_targets(${PROJECT_SOURCE_DIR} all)
  set(compiled)
  foreach(target ${all})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
      list(APPEND compiled ${target})
    endif()
  endforeach()
  set(${out} ${compiled} PARENT_SCOPE)
endfunction()

# The targets whose headers a target compiles against: its own links and,
# from there, what each passes on (INTERFACE_LINK_LIBRARIES, link-only ones left out).
function(dravo_usage_closure target out)
  set(seen)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue)
  endif()
  while(queue)
    list(POP_FRONT queue item)
    # Imported targets (Qt, GoogleTest) are seen only in the folder that found
    # them: known by name here. Every Qt module brings Core, Widgets brings Gui.
    if(item MATCHES "^Qt5::")
      list(APPEND seen ${item} Qt5::Core)
      if(item MATCHES "^Qt5::(Widgets|PrintSupport|Quick|QuickWidgets|Svg)$")
        list(APPEND seen Qt5::Gui)
      endif()
      if(item MATCHES "^Qt5::(Widgets|PrintSupport|QuickWidgets)$")
        list(APPEND seen Qt5::Widgets)
      endif()
      continue()
    endif()
    if(item MATCHES "^GTest::")
      list(APPEND seen ${item})
      continue()
    endif()
    if(item MATCHES "^\\$<LINK_ONLY:" OR NOT TARGET ${item})
      continue()
    endif()
    list(FIND seen ${item} at)
    if(NOT at EQUAL -1)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(dravo_precompile_qt_headers)
  if(NOT DRAVO_PCH)
    return()
  endif()
  # Only headers that leave Qt's keywords (emit, signals, slots) undefined:
  # forced into every file, they must not turn a plain function named emit
  # into a macro. QObject, QVariant, QFile, QImage, QPainter... all define them.
  set(core <QByteArray> <QHash> <QList> <QMap> <QPointF> <QRectF> <QString> <QStringList> <QVector>)
  set(gui <QColor> <QPolygonF>)
  set(std <algorithm> <functional> <map> <memory> <string> <vector>)
  dravo_compiled_targets(targets)
  foreach(target ${targets})
    get_target_property(opt_out ${target} DRAVO_NO_PCH)
    if(opt_out)
      continue()
    endif()
    dravo_usage_closure(${target} uses)
    if(NOT "Qt5::Core" IN_LIST uses)
      continue()
    endif()
    set(headers ${std} ${core})
    if("Qt5::Gui" IN_LIST uses)
      list(APPEND headers ${gui})
    endif()
    if("GTest::gtest" IN_LIST uses)
      list(APPEND headers <gtest/gtest.h>)
    endif()
    # C++ files only; a ">" inside a generator expression is written $<ANGLE-R>.
    set(cxx_headers)
    foreach(header ${headers})
      string(REPLACE ">" "$<ANGLE-R>" header "${header}")
      list(APPEND cxx_headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${cxx_headers})
  endforeach()
endfunction()

# dravo_unity_build(): with DRAVO_UNITY on, every C/C++ library and program of
# the tree compiles as a few large files (CMake's unity build), the headers of
# each batch parsed once. Files that cannot share a batch (helpers of the same
# name in anonymous namespaces, records aliased alike) are named in
# cmake/unity-skips.txt and compile alone; a target named there (or with the
# property DRAVO_NO_UNITY set) keeps out whole. Called once all targets exist.
function(dravo_unity_build)
  if(NOT DRAVO_UNITY)
    return()
  endif()
  set(skips)
  set(skip_targets)
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/unity-skips.txt lines)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/cmake/unity-skips.txt)
  foreach(line ${lines})
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line MATCHES "\\.(c|cpp)$")
      list(APPEND skips ${PROJECT_SOURCE_DIR}/${line})
    elseif(line)
      list(APPEND skip_targets ${line})
    endif()
  endforeach()
  dravo_compiled_targets(targets)
  foreach(target ${targets})
    get_target_property(opt_out ${target} DRAVO_NO_UNITY)
    if(opt_out OR target IN_LIST skip_targets)
      continue()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${DRAVO_UNITY_BATCH_SIZE})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(alone)
    foreach(source ${sources})
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      if(path IN_LIST skips)
        list(APPEND alone ${path})
      endif()
    endforeach()
    if(alone)
      set_source_files_properties(${alone} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
