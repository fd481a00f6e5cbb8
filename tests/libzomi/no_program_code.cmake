# Fails when a library file holds the program's own code: its command line, usage text, message
# printers, raw picture files, factor-map files or run settings. Run as
# cmake -DNM=... -DLIBRARY=... -P no_program_code.cmake
execute_process(COMMAND ${NM} -C ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()
set(program_code
  "read_command_line\\(" "print_usage\\(" "decimal_value\\(" " fatal\\(" " warning\\(" "set_fatal_handler\\("
  "read_image\\(" "write_image\\(" "write_image_file\\(" "stage_image\\(" "publish_staged_images\\("
  "discard_staged_images\\(" "check_output_name\\(" "check_factor_map_names\\(" "report_factor_map\\("
  "assemble_score\\(" "print_score\\(" " output_prefix$" " debug_level$" " picture_width$" " block_size$")
string(REPLACE "\n" ";" lines "${symbols}")
set(found "")
foreach(line IN LISTS lines)
  foreach(pattern IN LISTS program_code)
    if(line MATCHES "${pattern}")
      string(APPEND found "\n  ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "${LIBRARY} holds program code:${found}")
endif()
string(LENGTH "${symbols}" size)
if(size LESS 1000)
  message(FATAL_ERROR "${NM} listed almost nothing in ${LIBRARY}: the check would prove nothing")
endif()
