# The Debian package (make package): build/nmgate_<version>_<arch>.deb with
# the programs under /usr, made by CPack from the install rules.
if(TARGET nmpost)
  set(NMGATE_TOOLS_TEXT "the packet lister pktdump and the netmail writer nmpost")
else()
  set(NMGATE_TOOLS_TEXT "the packet lister pktdump")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nmgate)
set(CPACK_PACKAGE_VERSION ${NMGATE_DEB_VERSION})
# Installed with DESTDIR into the prefix /usr, so that CMAKE_INSTALL_PREFIX
# is /usr while the rules run and the service names /usr/bin/nmgate.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "NMGATE maintainers <nmgate@example.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "netmail to FTP-feed gateway for FidoNet systems")
set(CPACK_PACKAGE_DESCRIPTION "NMGATE hands FidoNet netmail to neighbouring systems that exchange mail over
FTP.  Each run walks a netmail folder of stored messages, packs every message
for a configured feed into that feed's type 2 packet, copies attached files
and places the packets in the feeds' FTP outbound directories.
.
The package holds the gateway, the manual pages, an example configuration,
systemd units that run the gateway every ten minutes once enabled, and
${NMGATE_TOOLS_TEXT}.")

# Dependencies read from the programs by dpkg-shlibdeps where it is there
# (dpkg-dev, with file); otherwise the libraries the programs link.
find_program(NMGATE_SHLIBDEPS dpkg-shlibdeps)
find_program(NMGATE_FILE file)
if(NMGATE_SHLIBDEPS AND NMGATE_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

include(CPack)
