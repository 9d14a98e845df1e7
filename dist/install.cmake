# What `make install` and the Debian package install: the programs, their
# manual pages (gzipped), the documentation with the examples, and the
# systemd units.  Programs and pages that are not part of this tree yet are
# left out rather than failing the build.
include(GNUInstallDirs)
set(NMGATE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/nmgate)
set(NMGATE_UNITDIR lib/systemd/system)
set(NMGATE_MANIFEST_DIR ${CMAKE_INSTALL_DATADIR}/nmgate)
set(NMGATE_PROGRAMS nmgate pktdump nmpost)

# First step of every install: note which of the directories it fills do
# not exist yet, so that `make uninstall` removes those and no other.
set(NMGATE_INSTALL_DIRS ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
    ${NMGATE_DOCDIR}/examples ${NMGATE_UNITDIR} ${NMGATE_MANIFEST_DIR})
install(CODE "
  set(NMGATE_NEW_DIRS)
  foreach(dir ${NMGATE_INSTALL_DIRS})
    set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${dir}\")
    while(NOT EXISTS \"\${path}\" AND NOT path STREQUAL \"/\" AND NOT path STREQUAL \"\")
      list(APPEND NMGATE_NEW_DIRS \"\${path}\")
      get_filename_component(path \"\${path}\" DIRECTORY)
    endwhile()
  endforeach()
")

foreach(program IN LISTS NMGATE_PROGRAMS)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Manual pages, compressed as Debian keeps them (gzip -9n: no name, no time).
find_program(NMGATE_GZIP gzip)
set(NMGATE_PAGES)
foreach(program IN LISTS NMGATE_PROGRAMS)
  set(page ${CMAKE_CURRENT_SOURCE_DIR}/${program}.1)
  if(NOT EXISTS ${page})
    continue()
  endif()
  if(NMGATE_GZIP)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${out}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${page} ${out}
      COMMAND ${NMGATE_GZIP} -9nf ${out}
      DEPENDS ${page} VERBATIM)
    list(APPEND NMGATE_PAGES ${out}.gz)
  else()
    list(APPEND NMGATE_PAGES ${page})
  endif()
endforeach()
add_custom_target(manpages ALL DEPENDS ${NMGATE_PAGES})
install(FILES ${NMGATE_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES README.md dist/copyright DESTINATION ${NMGATE_DOCDIR})
install(FILES example/NMGATE.CFG DESTINATION ${NMGATE_DOCDIR}/examples)
install(PROGRAMS example/after-nmgate DESTINATION ${NMGATE_DOCDIR}/examples)

# The service names the program by its installed path, so the unit is
# written at install time, when the prefix is known.
set(NMGATE_UNIT ${CMAKE_CURRENT_BINARY_DIR}/units/nmgate.service)
install(CODE "
  set(NMGATE_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/dist/systemd/nmgate.service.in\"
                 \"${NMGATE_UNIT}\" @ONLY)
")
install(FILES ${NMGATE_UNIT} dist/systemd/nmgate.timer DESTINATION ${NMGATE_UNITDIR})

# The change log of the native Debian package, under the package version,
# gzipped beside the copyright.
set(NMGATE_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog)
configure_file(dist/changelog.in ${NMGATE_CHANGELOG} @ONLY)
if(NMGATE_GZIP)
  add_custom_command(OUTPUT ${NMGATE_CHANGELOG}.gz
    COMMAND ${NMGATE_GZIP} -9nkf ${NMGATE_CHANGELOG}
    DEPENDS ${NMGATE_CHANGELOG} VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${NMGATE_CHANGELOG}.gz)
  install(FILES ${NMGATE_CHANGELOG}.gz DESTINATION ${NMGATE_DOCDIR})
else()
  install(FILES ${NMGATE_CHANGELOG} DESTINATION ${NMGATE_DOCDIR})
endif()

# Last step: the manifest for `make uninstall`, kept beside the installed
# files so that it outlives the build tree.  It lists every installed file,
# then every directory the install created (ending in "/"), and keeps the
# entries of an earlier install into the same place.  A staged install
# (DESTDIR, as the package build does it) gets none: there the package
# manager keeps the list.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    set(manifest \"\${CMAKE_INSTALL_PREFIX}/${NMGATE_MANIFEST_DIR}/install_manifest.txt\")
    set(entries \${CMAKE_INSTALL_MANIFEST_FILES} \"\${manifest}\")
    foreach(dir IN LISTS NMGATE_NEW_DIRS)
      list(APPEND entries \"\${dir}/\")
    endforeach()
    if(EXISTS \"\${manifest}\")
      file(STRINGS \"\${manifest}\" earlier)
      list(APPEND entries \${earlier})
    endif()
    list(REMOVE_DUPLICATES entries)
    list(JOIN entries \"\\n\" text)
    file(WRITE \"\${manifest}\" \"\${text}\\n\")
    message(STATUS \"Manifest: \${manifest}\")
  endif()
")
