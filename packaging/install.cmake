# Install rules: the zomi program with its manual page, the vrel library with its CMake package
# and pkg-config file, and the host libraries that vrel links (the host stand-in).
#
#   cmake --install BUILD --prefix PREFIX                    everything but the host stand-in
#   cmake --install BUILD --prefix PREFIX --component zomi   the program and its manual page
#   cmake --install BUILD --prefix PREFIX --component vrel   the library, its header and packages
#   cmake --install BUILD --prefix PREFIX --component host   the host stand-in: libraries, headers,
#                                                            package, performance library
#
# The zomi component needs only the zomi target built (the set-up build); a default
# installation needs the whole build.
include(GNUInstallDirs)

if(TARGET zomi)
  install(TARGETS zomi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zomi)
  install(FILES ${PROJECT_SOURCE_DIR}/man/zomi.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT zomi)
endif()

if(TARGET vrel)
  include(${CMAKE_CURRENT_LIST_DIR}/vrel_package.cmake)
endif()
