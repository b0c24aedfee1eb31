# Installing like a desktop program: the program, the command-line downloader and the
# converter front side by side in bin (the program starts the converter from its own
# folder), the launcher entry, the icon in the hicolor theme and the AppStream metadata.
# `cpack` turns the same layout into a Debian package.
include(GNUInstallDirs)

set(VIDMORA_APP_ID com.quorvane.vidmora)
set(vidmora_installed_programs vidmora-get zentrac)
if(TARGET vidmora)
  list(PREPEND vidmora_installed_programs vidmora)
endif()
install(TARGETS ${vidmora_installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(vidmora_dist ${PROJECT_SOURCE_DIR}/dist/linux)
if(TARGET vidmora)
  install(FILES ${vidmora_dist}/${VIDMORA_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${vidmora_dist}/${VIDMORA_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${vidmora_dist}/${VIDMORA_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES tools/vidmora-get/README.md RENAME vidmora-get.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vidmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_CONTACT "Quorvane support <support@quorvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Video downloader with a desktop window and a command line")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.quorvane.com/vidmora/")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The libraries the binaries link come from dpkg-shlibdeps; the converter front runs
# the system's ffmpeg, and the proxy password goes to the Secret Service when there is one.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")
include(CPack)
