# Debian packages from this build, with CPack's DEB generator (cd BUILD && cpack, or
# cmake --build BUILD --target package):
#
#   zomi           bin/zomi and its manual page              component zomi
#   zomi-compare   bin/zomi-compare and its manual page      component zomi-compare
#   libzomi1       the shared library under its soname       component libzomi
#   libzomi-dev    header, static library, development link, CMake package, pkg-config file
#                                                            component libzomi-dev
#   python3-zomi   the module for the distribution's Python  component python
#
# Each package's Depends comes from its binaries (dpkg-shlibdeps), so that a decoder library
# that zomi-compare links is named by itself. package_files.cmake adds what Debian asks of every
# package (copyright, changelog, compressed manual pages) to the staged files. vrel and the host
# stand-in have no package here: they install with cmake --install alone.
set(zomi_deb_components "")
foreach(component_target IN ITEMS zomi:zomi zomi-compare:zomi-compare libzomi:zomi_shared
                                  libzomi-dev:zomi_shared python:zomi_python)
  string(REPLACE ":" ";" pair "${component_target}")
  list(GET pair 0 component)
  list(GET pair 1 target)
  if(TARGET ${target})
    list(APPEND zomi_deb_components ${component})
  endif()
endforeach()
if(NOT zomi_deb_components)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zomi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "zomi maintainers <maintainers@zomi.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "objective quality score of coded grey pictures")
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install rules see the package's prefix /usr (the Python module asks its interpreter where
# /usr's modules go), staged under DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_COMPONENTS_ALL ${zomi_deb_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_files.cmake)
set(CPACK_ZOMI_DEB_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
# The changelog's date: the build's source date when one is given (reproducible builds), else now.
string(TIMESTAMP CPACK_ZOMI_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# Package names, sections and descriptions (first line: the summary; the rest: the long text).
set(CPACK_DEBIAN_ZOMI_PACKAGE_NAME zomi)
set(CPACK_DEBIAN_ZOMI_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_ZOMI_DESCRIPTION "objective quality score of a coded grey picture
zomi scores a lossily coded 8-bit grey picture against its reference and
prints one objective quality score made of five distortion factors, with
the factors and their maps on request. Pictures are raw files.")

set(CPACK_DEBIAN_ZOMI-COMPARE_PACKAGE_NAME zomi-compare)
set(CPACK_DEBIAN_ZOMI-COMPARE_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_ZOMI-COMPARE_DESCRIPTION "quality scores of pictures and videos in common formats
zomi-compare scores coded pictures against their references as zomi does,
reading common picture formats and Y4M video, in batches, with heatmaps of
the distortion factors and reports in text, CSV or JSON.")

set(CPACK_DEBIAN_LIBZOMI_PACKAGE_NAME libzomi${ZOMI_LIBRARY_SOVERSION})
set(CPACK_DEBIAN_LIBZOMI_PACKAGE_SECTION libs)
# Its shlibs file tells dpkg-shlibdeps of other packages what to depend on; the ldconfig trigger
# refreshes the library cache after an install or removal.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_LIBZOMI_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_COMPONENT_LIBZOMI_DESCRIPTION "objective quality score of coded grey pictures - library
libzomi scores a coded 8-bit grey picture against its reference through a
C interface: the score, its five distortion factors and their maps.
.
This package holds the shared library.")

set(CPACK_DEBIAN_LIBZOMI-DEV_PACKAGE_NAME libzomi-dev)
set(CPACK_DEBIAN_LIBZOMI-DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_LIBZOMI-DEV_DEPENDS libzomi)
# A program that links the static library needs the C++ standard library's development files
# (libstdc++.so for -lstdc++), those of the compiler that built it: the package that holds them.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
                OUTPUT_VARIABLE cxx_library OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(cxx_library_package "")
if(IS_ABSOLUTE "${cxx_library}")
  cmake_path(NORMAL_PATH cxx_library)
  execute_process(COMMAND dpkg-query -S "${cxx_library}" OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE owner_status)
  if(owner_status EQUAL 0 AND owner MATCHES "^([^:, ]+)")
    set(cxx_library_package ${CMAKE_MATCH_1})
  endif()
endif()
if(cxx_library_package STREQUAL "")
  set(cxx_library_package libstdc++-dev)
endif()
set(CPACK_DEBIAN_LIBZOMI-DEV_PACKAGE_DEPENDS ${cxx_library_package})
set(CPACK_COMPONENT_LIBZOMI-DEV_DESCRIPTION "objective quality score of coded grey pictures - development files
libzomi scores a coded 8-bit grey picture against its reference through a
C interface: the score, its five distortion factors and their maps.
.
This package holds the header, the static library, the CMake package and
the pkg-config file.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zomi)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
if(DEFINED Python3_VERSION_MAJOR)
  # The module is built for one interpreter version: its package needs that one, and numpy.
  math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor}), python3-numpy")
endif()
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "objective quality score of coded grey pictures - Python module
The module zomi scores numpy arrays with libzomi's pipeline: the score of
a coded 8-bit grey picture against its reference, its five distortion
factors and their maps, with the same numbers as the zomi command.")

# The format libraries zomi-compare and the module open by their soname when a file of their
# format is read: recommended, since both work without them and say which library is missing.
get_property(opened_libraries GLOBAL PROPERTY ZOMI_RUNTIME_OPENED_LIBRARIES)
set(opened_packages "")
foreach(library IN LISTS opened_libraries)
  execute_process(COMMAND dpkg-query -S "${library}" OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE owner_status)
  if(owner_status EQUAL 0 AND owner MATCHES "^([^:, ]+)")
    list(APPEND opened_packages ${CMAKE_MATCH_1})
  endif()
endforeach()
if(opened_packages)
  list(REMOVE_DUPLICATES opened_packages)
  list(JOIN opened_packages ", " opened_packages)
  set(CPACK_DEBIAN_ZOMI-COMPARE_PACKAGE_RECOMMENDS "${opened_packages}")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "${opened_packages}")
endif()

include(CPack)
