# Install rules: the zomi program with its manual page, zomi-compare with its manual page, the
# scoring library libzomi with its CMake package and pkg-config file, the Python module, and,
# only when asked for, the vrel library with its CMake package and pkg-config file and the host
# libraries that vrel links (the host stand-in).
#
#   cmake --install BUILD --prefix PREFIX                       zomi, zomi-compare, libzomi, the module
#   cmake --install BUILD --prefix PREFIX --component zomi      the program and its manual page
#   cmake --install BUILD --prefix PREFIX --component zomi-compare   the companion command and its page
#   cmake --install BUILD --prefix PREFIX --component libzomi   the shared library under its soname
#   cmake --install BUILD --prefix PREFIX --component libzomi-dev    its header, static library and packages
#   cmake --install BUILD --prefix PREFIX --component python    the module and its stubs
#   cmake --install BUILD --prefix PREFIX --component vrel      the library, its header and packages
#   cmake --install BUILD --prefix PREFIX --component host      the host stand-in: libraries, headers,
#                                                               package, performance library
#
# vrel is apart from the default installation: its packages name the host's package quillon,
# which a real host provides. The zomi component needs only the zomi target built (the set-up
# build); a default installation needs the whole build. packaging/debian.cmake makes Debian
# packages of the zomi components.
include(GNUInstallDirs)

if(TARGET zomi)
  install(TARGETS zomi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zomi)
  install(FILES ${PROJECT_SOURCE_DIR}/man/zomi.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT zomi)
endif()

# zomi-compare carries libzomi statically: it needs only libpng and libjpeg at run time.
if(TARGET zomi-compare)
  install(TARGETS zomi-compare RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zomi-compare)
  install(FILES ${PROJECT_SOURCE_DIR}/man/zomi-compare.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT zomi-compare)
endif()

if(TARGET zomi_shared)
  include(${CMAKE_CURRENT_LIST_DIR}/libzomi_package.cmake)
endif()

if(TARGET vrel)
  include(${CMAKE_CURRENT_LIST_DIR}/vrel_package.cmake)
endif()

# The Python module and its stubs, where the module's interpreter looks for modules under the
# prefix given at install time (packaging/python_site_dir.py asks it: the user site for
# $HOME/.local, its own folder for /usr or /usr/local, PREFIX/lib/python3.X/site-packages
# otherwise). -DZOMI_PYTHON_MODULE_DIR=DIR (under the prefix) sets the folder instead.
if(TARGET zomi_python)
  set(ZOMI_PYTHON_MODULE_DIR "" CACHE STRING "Folder of the Python module under the install prefix (empty: ask the interpreter at install time)")
  set(python_module_files "$<TARGET_FILE:zomi_python>" "${PROJECT_SOURCE_DIR}/python/zomi.pyi")
  if(ZOMI_PYTHON_MODULE_DIR)
    install(FILES ${python_module_files} DESTINATION ${ZOMI_PYTHON_MODULE_DIR} COMPONENT python)
  else()
    install(CODE "
      execute_process(COMMAND \"${Python3_EXECUTABLE}\" \"${CMAKE_CURRENT_LIST_DIR}/python_site_dir.py\" \"\${CMAKE_INSTALL_PREFIX}\"
                      OUTPUT_VARIABLE zomi_site_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE zomi_site_status)
      if(NOT zomi_site_status EQUAL 0 OR zomi_site_dir STREQUAL \"\")
        message(FATAL_ERROR \"${Python3_EXECUTABLE} did not name its module folder under \${CMAKE_INSTALL_PREFIX}\")
      endif()
      file(INSTALL DESTINATION \"\${zomi_site_dir}\" TYPE FILE FILES \"$<TARGET_FILE:zomi_python>\" \"${PROJECT_SOURCE_DIR}/python/zomi.pyi\")
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${zomi_site_dir}/$<TARGET_FILE_NAME:zomi_python>\")
      endif()
    " COMPONENT python)
  endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
