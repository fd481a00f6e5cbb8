# libzomi as an installed package: the run-time component "libzomi" and the development
# component "libzomi-dev" (the split of Debian's libzomi1 and libzomi-dev):
#
#   libzomi:      lib/libzomi.so.V and its soname link lib/libzomi.so.MAJOR;
#   libzomi-dev:  lib/libzomi.so, lib/libzomi.a, include/zomi.h,
#                 lib/cmake/zomi (find_package(zomi), targets zomi::zomi and zomi::zomi_static),
#                 lib/pkgconfig/zomi.pc.
include(CMakePackageConfigHelpers)

set(zomi_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zomi)
set(zomi_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(zomi_static_library ${CMAKE_INSTALL_LIBDIR}/libzomi.a)

install(TARGETS zomi_shared EXPORT zomi-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libzomi NAMELINK_COMPONENT libzomi-dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES $<TARGET_PROPERTY:zomi_static,IMPORTED_LOCATION>
  DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libzomi-dev)
install(FILES ${PROJECT_SOURCE_DIR}/libzomi/include/zomi.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT libzomi-dev)
install(EXPORT zomi-targets NAMESPACE zomi:: DESTINATION ${zomi_package_dir} COMPONENT libzomi-dev)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zomi-config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/zomi-config.cmake
  INSTALL_DESTINATION ${zomi_package_dir}
  PATH_VARS zomi_static_library CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/packaging/zomi-config-version.cmake
  VERSION ${ZOMI_LIBRARY_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/zomi-config.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/zomi-config-version.cmake
  DESTINATION ${zomi_package_dir} COMPONENT libzomi-dev)

# The pkg-config file finds the prefix from its own folder, so it stays right for any --prefix
# given at install time and under DESTDIR.
file(RELATIVE_PATH zomi_pkgconfig_to_prefix /prefix/${zomi_pkgconfig_dir} /prefix)
string(REGEX REPLACE "/$" "" zomi_pkgconfig_to_prefix "${zomi_pkgconfig_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/zomi.pc.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/zomi.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/zomi.pc DESTINATION ${zomi_pkgconfig_dir} COMPONENT libzomi-dev)
