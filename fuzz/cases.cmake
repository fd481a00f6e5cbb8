# The fuzz cases as libraries: the fuzz targets run them, and the regression tests of the
# normal suite replay the committed corpora and findings through the same code.
if(TARGET fuzz_fft_case)
  return()
endif()
set(FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(fuzz_fft_case STATIC ${FUZZ_DIR}/fft/fft_case.cpp ${FUZZ_DIR}/fft/fft_model.cpp)
target_include_directories(fuzz_fft_case PUBLIC ${FUZZ_DIR}/common ${FUZZ_DIR}/fft)
# The tests' shared helpers (support/): the direct evaluation of the transform, line splitting
# and exit statuses, header-only.
target_include_directories(fuzz_fft_case PRIVATE ${FUZZ_DIR}/../tests)
target_link_libraries(fuzz_fft_case PUBLIC fft)

if(ZOMI_WITH_VREL)
  add_library(fuzz_vrel_case STATIC ${FUZZ_DIR}/vrel/vrel_case.cpp ${FUZZ_DIR}/vrel/vrel_host_setup.cpp)
  target_include_directories(fuzz_vrel_case PUBLIC ${FUZZ_DIR}/common ${FUZZ_DIR}/vrel)
  target_link_libraries(fuzz_vrel_case PUBLIC vrel host_all ippzk_types PRIVATE ${CMAKE_DL_LIBS})
  target_compile_definitions(fuzz_vrel_case PRIVATE
    PERFLIB_FULL_PATH="$<TARGET_FILE:ippzkonax>"
    PERFLIB_NOVERSION_PATH="$<TARGET_FILE:ippzkonax_noversion>")
  add_dependencies(fuzz_vrel_case ippzkonax ippzkonax_noversion)
endif()

if(ZOMI_WITH_PROGRAM)
  add_library(fuzz_zomi_case STATIC ${FUZZ_DIR}/zomi/zomi_input.cpp ${FUZZ_DIR}/zomi/zomi_outcome.cpp)
  target_include_directories(fuzz_zomi_case PUBLIC ${FUZZ_DIR}/common ${FUZZ_DIR}/zomi)
  target_include_directories(fuzz_zomi_case PRIVATE ${FUZZ_DIR}/../tests)
endif()

if(TARGET zomi_compare_input)
  add_library(fuzz_compare_case STATIC ${FUZZ_DIR}/compare/compare_case.cpp)
  target_include_directories(fuzz_compare_case PUBLIC ${FUZZ_DIR}/common ${FUZZ_DIR}/compare)
  target_link_libraries(fuzz_compare_case PUBLIC zomi_compare_input)
endif()
