# The vrel library as an installed package, component "vrel", and the host libraries it links as
# their own component "host" with their own package "quillon". Neither is in a default
# installation: vrel's packages name quillon, which only a host brings (cmake --install BUILD
# --component vrel). The host libraries here are this project's
# stand-ins, which a real host provides itself: they install only when their component is asked
# for (cmake --install BUILD --component host), never in a default installation.
#
#   lib/libvrel.so.V (soname libvrel.so.MAJOR), include/zkvrel.h,
#   lib/cmake/vrel (find_package(vrel), target vrel::vrel), lib/pkgconfig/vrel.pc;
#   lib/libhv.so libhx.so libhu.so libhs.so, include/quillon/*.h,
#   lib/cmake/quillon (targets quillon::hv ... quillon::host_all), lib/pkgconfig/quillon.pc,
#   lib/quillon/bin/win64/libippzkonax.dll (the performance library under the host root).
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/export_paths.cmake)

# One version for the library file, the soname, both packages' versions and the exported text.
get_directory_property(vrel_version DIRECTORY ${PROJECT_SOURCE_DIR}/vrel DEFINITION VREL_VERSION)
if(NOT vrel_version MATCHES "^([0-9]+)(\\.[0-9]+)*$")
  message(FATAL_ERROR "vrel/CMakeLists.txt must set VREL_VERSION to dotted numbers, not '${vrel_version}'")
endif()
set(vrel_soversion ${CMAKE_MATCH_1})
set_target_properties(vrel PROPERTIES VERSION ${vrel_version} SOVERSION ${vrel_soversion})

set(host_libraries hv hx hu hs)
set(host_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/quillon)
set(host_root_dir ${CMAKE_INSTALL_LIBDIR}/quillon)
set(host_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/quillon)
set(vrel_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vrel)
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Installed, the libraries find the ones they link in their own folder.
set_target_properties(vrel ${host_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
# Extension code calls the host's functions itself (host values, host errors), so vrel::vrel hands
# on all four host libraries, as vrel.pc does through quillon.pc: both routes link the same.
target_link_libraries(vrel INTERFACE hx hs)
foreach(target IN LISTS host_libraries ITEMS ippzk_types vrel)
  keep_include_dirs_for_build_tree(${target})
endforeach()

# ---- the host: its libraries, headers, package, and the performance library under its root
install(TARGETS ${host_libraries} ippzk_types host_all EXPORT quillon-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT host EXCLUDE_FROM_ALL
  INCLUDES DESTINATION ${host_include_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/host/include/ ${PROJECT_SOURCE_DIR}/perflib/include/
  DESTINATION ${host_include_dir} COMPONENT host EXCLUDE_FROM_ALL
  FILES_MATCHING PATTERN "*.h")
install(TARGETS ippzkonax LIBRARY DESTINATION ${host_root_dir}/bin/win64 COMPONENT host EXCLUDE_FROM_ALL)
install(EXPORT quillon-targets NAMESPACE quillon:: DESTINATION ${host_package_dir} COMPONENT host EXCLUDE_FROM_ALL)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/quillon-config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/quillon-config.cmake
  INSTALL_DESTINATION ${host_package_dir}
  PATH_VARS host_root_dir)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/quillon-config.cmake
  DESTINATION ${host_package_dir} COMPONENT host EXCLUDE_FROM_ALL)

# ---- vrel: the library with its soname links, its header and package
install(TARGETS vrel EXPORT vrel-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT vrel EXCLUDE_FROM_ALL
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/vrel/include/zkvrel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT vrel EXCLUDE_FROM_ALL)
install(EXPORT vrel-targets NAMESPACE vrel:: DESTINATION ${vrel_package_dir} COMPONENT vrel EXCLUDE_FROM_ALL)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vrel-config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/vrel-config.cmake
  INSTALL_DESTINATION ${vrel_package_dir}
  PATH_VARS host_package_dir)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/packaging/vrel-config-version.cmake
  VERSION ${vrel_version} COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/vrel-config.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/vrel-config-version.cmake
  DESTINATION ${vrel_package_dir} COMPONENT vrel EXCLUDE_FROM_ALL)

# ---- pkg-config files; they locate the prefix from their own folder, so they stay right for
# any --prefix given at install time and under DESTDIR.
file(RELATIVE_PATH pkgconfig_to_prefix /prefix/${pkgconfig_dir} /prefix)
string(REGEX REPLACE "/$" "" pkgconfig_to_prefix "${pkgconfig_to_prefix}")
foreach(package IN ITEMS quillon vrel)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${package}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/${package}.pc @ONLY)
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/quillon.pc DESTINATION ${pkgconfig_dir} COMPONENT host EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/vrel.pc DESTINATION ${pkgconfig_dir} COMPONENT vrel EXCLUDE_FROM_ALL)
