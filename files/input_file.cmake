# The shared input module: the kind of a file checked before any blocking open, files read not
# mapped, streams read in order. Used by zomi-compare's decoders (and the Python module through
# them, hence position-independent).
add_library(zomi_input_file STATIC ${CMAKE_CURRENT_LIST_DIR}/input_file.cpp)
target_include_directories(zomi_input_file PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
set_target_properties(zomi_input_file PROPERTIES POSITION_INDEPENDENT_CODE ON)
