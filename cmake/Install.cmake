# `cmake --install build [--prefix P]` and the Debian package (`cpack`, run by
# scripts/package): the game where Debian's games policy puts it, its
# resources, a desktop entry with an icon, the man page, and the copyright and
# changelog every Debian package carries.

# Directories get rwxr-xr-x whatever the umask: Debian wants no other.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The font the world generator copies into build/resources. An install links
# to the system's file instead of carrying a second copy of it, so the fonts
# package stays its only owner (and a dependency of the package). The link is
# absolute, so that it holds under any prefix and DESTDIR; lintian's warning
# absolute-symlink-in-top-level-folder is the price.
set(HOVERLINE_SYSTEM_FONT /usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf)
set(HOVERLINE_FONT_NAME Arial.ttf)
file(MAKE_DIRECTORY ${HOVERLINE_INSTALL_DATA})
file(CREATE_LINK ${HOVERLINE_SYSTEM_FONT} ${HOVERLINE_INSTALL_DATA}/${HOVERLINE_FONT_NAME} SYMBOLIC)

# Debian keeps man pages and changelogs compressed, without a time stamp.
function(hoverline_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()
# The man page's options are the command line's own table (tools/manpage),
# so that the page and --help never list different ones.
set(HOVERLINE_MAN_TEMPLATE ${CMAKE_SOURCE_DIR}/data/hoverline.6.in)
set(HOVERLINE_MAN_SOURCE ${HOVERLINE_INSTALL_DATA}/hoverline.6)
add_custom_command(
  OUTPUT ${HOVERLINE_MAN_SOURCE}
  COMMAND man-page ${HOVERLINE_MAN_TEMPLATE} ${HOVERLINE_MAN_SOURCE}
  DEPENDS man-page ${HOVERLINE_MAN_TEMPLATE}
  COMMENT "Filling in the man page's options"
  VERBATIM)
set(HOVERLINE_MAN_PAGE ${HOVERLINE_INSTALL_DATA}/hoverline.6.gz)
set(HOVERLINE_CHANGELOG ${HOVERLINE_INSTALL_DATA}/changelog.gz)
hoverline_gzip(${HOVERLINE_MAN_SOURCE} ${HOVERLINE_MAN_PAGE})
hoverline_gzip(${CMAKE_SOURCE_DIR}/data/changelog ${HOVERLINE_CHANGELOG})
add_custom_target(hoverline_install_data ALL DEPENDS ${HOVERLINE_MAN_PAGE} ${HOVERLINE_CHANGELOG})

install(TARGETS hoverline RUNTIME DESTINATION ${HOVERLINE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/resources/ DESTINATION ${HOVERLINE_INSTALL_DATADIR}
  PATTERN ${HOVERLINE_FONT_NAME} EXCLUDE)
install(FILES ${HOVERLINE_INSTALL_DATA}/${HOVERLINE_FONT_NAME} DESTINATION ${HOVERLINE_INSTALL_DATADIR})
install(FILES data/hoverline.desktop DESTINATION share/applications)
install(FILES ${HOVERLINE_ICON} DESTINATION share/icons/hicolor/256x256/apps)
install(FILES ${HOVERLINE_MAN_PAGE} DESTINATION share/man/man6)
install(FILES data/copyright ${HOVERLINE_CHANGELOG} DESTINATION share/doc/hoverline)

# The Debian package: hoverline_VERSION_amd64.deb, its dependencies computed
# by dpkg-shlibdeps from the libraries the binary links, plus the font and
# libgl1, which SDL 1.2 opens at run time (libGL.so.1) rather than links; it
# brings Mesa's GLX and its drivers, llvmpipe among them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hoverline)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Hoverline developers")
set(CPACK_PACKAGE_CONTACT "Hoverline developers <hoverline@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade hover-racing game")
set(CPACK_PACKAGE_DESCRIPTION "Steer a hover ship around one of three closed tracks against eight
computer ships for three laps, pick power-ups out of bonus boxes and fire
them at the others. Real-time 3D with Gooch shading, shadows and motion
blur through OpenGL; Mesa's software renderer is enough to play.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libgl1")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
