# Run by CPack on the staged files of each Debian package before it is packed: adds what Debian
# asks of every package, the copyright file and the changelog under usr/share/doc/PACKAGE, and
# compresses the manual pages (all with gzip -9n, so that the same files give the same bytes).
find_program(gzip_command gzip REQUIRED)

function(gzip_file file)
  execute_process(COMMAND ${gzip_command} -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER "${component}" upper)
  set(package "${CPACK_DEBIAN_${upper}_PACKAGE_NAME}")
  set(root "${CPACK_TEMPORARY_DIRECTORY}/${component}")
  if(package STREQUAL "" OR NOT IS_DIRECTORY "${root}")
    continue()
  endif()
  set(doc "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${package}")
  file(MAKE_DIRECTORY "${doc}")
  file(COPY_FILE "${CPACK_ZOMI_DEB_SOURCE_DIR}/copyright" "${doc}/copyright")
  file(WRITE "${doc}/changelog"
"zomi (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Built from the zomi source tree.

 -- ${CPACK_PACKAGE_CONTACT}  ${CPACK_ZOMI_CHANGELOG_DATE}
")
  gzip_file("${doc}/changelog")
  file(GLOB_RECURSE pages "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/*.[1-9]")
  foreach(page IN LISTS pages)
    gzip_file("${page}")
  endforeach()
  # Files and folders as Debian installs them, whatever umask staged them.
  execute_process(COMMAND chmod -R u+rwX,go+rX,go-w "${root}")
endforeach()
