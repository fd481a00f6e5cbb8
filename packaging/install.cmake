# Install rules: the zomi program with its manual page, the scoring library libzomi with its
# CMake package and pkg-config file, the vrel library with its CMake package and pkg-config
# file, and the host libraries that vrel links (the host stand-in).
#
#   cmake --install BUILD --prefix PREFIX                       everything but the host stand-in
#   cmake --install BUILD --prefix PREFIX --component zomi      the program and its manual page
#   cmake --install BUILD --prefix PREFIX --component libzomi   the scoring library, its header and packages
#   cmake --install BUILD --prefix PREFIX --component zomi-compare   the companion command and its page
#   cmake --install BUILD --prefix PREFIX --component vrel      the library, its header and packages
#   cmake --install BUILD --prefix PREFIX --component host      the host stand-in: libraries, headers,
#                                                               package, performance library
#
# The zomi component needs only the zomi target built (the set-up build); a default
# installation needs the whole build.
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

# The Python module and its stubs, into the interpreter's folder for local packages under the
# prefix (ZOMI_PYTHON_INSTALL_DIR, set in python/CMakeLists.txt):
#   cmake --install BUILD --prefix PREFIX --component python
if(TARGET zomi_python)
  install(TARGETS zomi_python LIBRARY DESTINATION ${ZOMI_PYTHON_INSTALL_DIR} COMPONENT python)
  install(FILES ${PROJECT_SOURCE_DIR}/python/zomi.pyi DESTINATION ${ZOMI_PYTHON_INSTALL_DIR} COMPONENT python)
endif()
