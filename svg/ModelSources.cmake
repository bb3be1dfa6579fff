# Groups and references, text, style sheets, paint servers, highlights, import, rendering
# and the XML node record; included by svg/CMakeLists.txt after dravo_svg.
set(DRAVO_SVG_MODEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CSVGModelFactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGXmlNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGStyleSheets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGGroupElements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGPaintServers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGTextElements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGDocumentText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementHighlights.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGDocumentImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGDocumentRender.cpp
)
target_sources(dravo_svg PRIVATE ${DRAVO_SVG_MODEL_SOURCES})
