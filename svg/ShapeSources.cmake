# Drawable element classes of the model; included by svg/CMakeLists.txt after dravo_svg.
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)

set(DRAVO_SVG_SHAPE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CSVGShapeFactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGElementStyleable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGElementShape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGPathSeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGElementPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGElementPolyline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGBasicShapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGElementImage.cpp
)
target_sources(dravo_svg PRIVATE ${DRAVO_SVG_SHAPE_SOURCES})
target_link_libraries(dravo_svg PUBLIC dravo_geometry Qt5::Widgets PkgConfig::POLYCLIPPING)
