# Install rules: the zomi program with its manual page, and the vrel library with its CMake
# package and pkg-config file, next to the host libraries it links (component "host").
#
#   cmake --install BUILD --prefix PREFIX                    everything
#   cmake --install BUILD --prefix PREFIX --component zomi   the program and its manual page
include(GNUInstallDirs)

if(TARGET zomi)
  install(TARGETS zomi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zomi)
  install(FILES ${PROJECT_SOURCE_DIR}/man/zomi.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT zomi)
endif()
