# Colour and length services of the context, kept in their own files.
set(DRAVO_CONTEXT_COLOR_LENGTH_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CSVGContextColors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVGContextLengths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CssLength.cpp
)
