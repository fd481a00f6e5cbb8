# zomi-compare's drawing of the composite picture and its parts (font, scales, colour bars), apart
# so that the Python module and the tests draw the same pictures; depends on the standard library,
# libzomi's header and the score's tables only (no libpng), so the module has it without zomi-compare.
add_library(zomi_compare_render STATIC
  ${CMAKE_CURRENT_LIST_DIR}/output/colour_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report/bitmap_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report/map_scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report/canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report/composite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report/factor_facts.cpp)
target_include_directories(zomi_compare_render PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/libzomi/include)
# The score's tables (weights, design ranges) from the program's own score.cpp.
target_link_libraries(zomi_compare_render PRIVATE zomi_core)
