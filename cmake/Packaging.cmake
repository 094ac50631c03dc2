# What an install holds beyond the programs (each program's folder installs its own target):
# shipped data, desktop files, the icon theme, AppStream metainfo and manual pages; and the
# Debian package built from exactly these install rules.

# The icon: the scalable original plus PNG sizes rendered from it at build time.
set(WIREPENNY_ICON_SVG ${PROJECT_SOURCE_DIR}/data/icons/wirepenny.svg)
find_program(WIREPENNY_RSVG rsvg-convert)
set(WIREPENNY_ICON_PNGS)
if(WIREPENNY_RSVG)
  foreach(size 16 32 48 64 128 256)
    set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/wirepenny.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${WIREPENNY_RSVG} --width ${size} --height ${size} --keep-aspect-ratio
              --output ${png} ${WIREPENNY_ICON_SVG}
      DEPENDS ${WIREPENNY_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} icon" VERBATIM)
    list(APPEND WIREPENNY_ICON_PNGS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(wirepenny_icons ALL DEPENDS ${WIREPENNY_ICON_PNGS})
else()
  message(WARNING "rsvg-convert not found: only the scalable icon is installed")
endif()
install(FILES ${WIREPENNY_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Shipped read-only data.
install(DIRECTORY data/Tariffs data/Sounds data/Doc data/Help data/translations
        DESTINATION ${CMAKE_INSTALL_DATADIR}/wirepenny OPTIONAL)

# One desktop file per windowed program; the ones whose program is not built yet are skipped.
foreach(program wirepenny wirepenny-te)
  if(EXISTS ${PROJECT_SOURCE_DIR}/data/${program}.desktop AND TARGET ${program})
    install(FILES data/${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  endif()
endforeach()

# Manual pages, written in scdoc under docs/man and installed compressed into man1.
find_program(WIREPENNY_SCDOC scdoc)
if(WIREPENNY_SCDOC)
  file(GLOB WIREPENNY_MAN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1.scd)
  set(WIREPENNY_MAN_PAGES)
  foreach(source ${WIREPENNY_MAN_SOURCES})
    get_filename_component(page ${source} NAME_WE)
    set(out ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND sh -c "${WIREPENNY_SCDOC} < '${source}' | gzip -9n > '${out}'"
      DEPENDS ${source}
      COMMENT "Manual page ${page}(1)" VERBATIM)
    list(APPEND WIREPENNY_MAN_PAGES ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  add_custom_target(wirepenny_man ALL DEPENDS ${WIREPENNY_MAN_PAGES})
else()
  message(WARNING "scdoc not found: the manual pages are not built")
endif()

# The maker's addresses, as the program itself has them (common/endpoints.h).
file(STRINGS ${PROJECT_SOURCE_DIR}/src/common/endpoints.h endpoint_lines REGEX "^inline constexpr char k")
foreach(line IN LISTS endpoint_lines)
  if(line MATCHES "k([A-Za-z]+)\\[\\] = \"([^\"]*)\"")
    set(WIREPENNY_ENDPOINT_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
set(WIREPENNY_HOMEPAGE "${WIREPENNY_ENDPOINT_WebSite}")
set(WIREPENNY_SCREENSHOT_URL "${WIREPENNY_ENDPOINT_WebSite}screenshot.png")

# AppStream metainfo: releases come from the change log, the programs it provides from the
# build itself.
include(${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake)
wirepenny_read_changelog("${PROJECT_SOURCE_DIR}/data/Doc/changelog.html")
set(WIREPENNY_METAINFO_RELEASES "")
foreach(version date IN ZIP_LISTS WIREPENNY_RELEASE_VERSIONS WIREPENNY_RELEASE_DATES)
  string(APPEND WIREPENNY_METAINFO_RELEASES "    <release version=\"${version}\" date=\"${date}\"/>\n")
endforeach()
set(WIREPENNY_LICENSE "GPL-3.0-or-later")
set(WIREPENNY_PROVIDED_BINARIES "")
foreach(program wirepenny wirepenny-cli wirepenny-te wpshield wpkill)
  if(TARGET ${program})
    string(APPEND WIREPENNY_PROVIDED_BINARIES "    <binary>${program}</binary>\n")
  endif()
endforeach()
configure_file(data/org.wirepenny.Wirepenny.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/org.wirepenny.Wirepenny.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/org.wirepenny.Wirepenny.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian's documentation files: the copyright in its machine-readable form and a changelog.
set(WIREPENNY_PKG_DOC ${PROJECT_BINARY_DIR}/pkgdoc)
file(WRITE ${WIREPENNY_PKG_DOC}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Wirepenny

Files: *
Copyright: 2026 The Wirepenny developers
License: GPL-3+
 On Debian systems the full text of the GNU General Public License version 3
 is in /usr/share/common-licenses/GPL-3.
")
# Dated by the newest change log entry, so the package of one release is the same every build.
list(GET WIREPENNY_RELEASE_DATES 0 newest)
execute_process(COMMAND date -u -d "${newest}" "+%a, %d %b %Y 00:00:00 +0000"
                OUTPUT_VARIABLE WIREPENNY_PKG_STAMP OUTPUT_STRIP_TRAILING_WHITESPACE)
file(WRITE ${WIREPENNY_PKG_DOC}/changelog
"wirepenny (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}; what changed is in /usr/share/wirepenny/Doc/changelog.html.

 -- Wirepenny <${WIREPENNY_ENDPOINT_SupportAddress}>  ${WIREPENNY_PKG_STAMP}
")
add_custom_command(OUTPUT ${WIREPENNY_PKG_DOC}/changelog.gz
  COMMAND gzip -9nkf ${WIREPENNY_PKG_DOC}/changelog
  DEPENDS ${WIREPENNY_PKG_DOC}/changelog VERBATIM)
add_custom_target(wirepenny_pkgdoc ALL DEPENDS ${WIREPENNY_PKG_DOC}/changelog.gz)
install(FILES ${WIREPENNY_PKG_DOC}/copyright ${WIREPENNY_PKG_DOC}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wirepenny)

# The Debian package: `cmake --build build --target package`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wirepenny)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Wirepenny")
set(CPACK_PACKAGE_CONTACT "Wirepenny <${WIREPENNY_ENDPOINT_SupportAddress}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "meter what a metered Internet connection costs")
set(CPACK_PACKAGE_DESCRIPTION
  "Wirepenny prices a dial-up, mobile data or other metered connection second
by second from a tariff plan (time bands, special days, impulses, included
amounts, invoicing day, VAT, two currencies), dials and redials it, records
every connection, shows statistics per invoicing period, warns at spending
levels and disconnects on limits. It comes with a tariff plan editor, a
watchdog and a command-line companion for scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${WIREPENNY_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time when a report is mailed, so the library scan does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "network-manager, ppp, network-manager-gnome")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
