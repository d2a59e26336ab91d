# What `cmake --install` puts beside the executable for the desktop: the menu entry, the icon
# in the hicolor theme and the AppStream description read by software centres; and what a
# Debian user looks for: the manual page, the copyright file and the changelog.
include(GNUInstallDirs)

set(VANTORI_APPSTREAM_ID fr.vantori.Vantori)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/vantori.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/app/icons/vantori.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
install(FILES ${PROJECT_SOURCE_DIR}/app/icons/vantori.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${VANTORI_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The marker that makes the installed program keep its settings in each user's configuration
# folder, never beside itself (settings/CMakeLists.txt gives its place).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/installed
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vantori)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantori)

# A stripped install (the package's) leaves no compiler identification in the executable, as
# Debian's own stripping does (lintian: binary-has-unneeded-section).
if(UNIX AND CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vantori\"
                      RESULT_VARIABLE code)
      if(NOT code EQUAL 0)
        message(FATAL_ERROR \"objcopy --remove-section=.comment failed: \${code}\")
      endif()
    endif()")
endif()

# Debian compresses manual pages and changelogs with `gzip -9n`: best compression, and neither
# name nor time stamp in the header, so the same sources give the same package.
if(UNIX)
  find_program(VANTORI_GZIP gzip REQUIRED)
  set(compressed)
  foreach(source vantori.1 changelog)
    set(copied ${PROJECT_BINARY_DIR}/packaging/${source})
    add_custom_command(
      OUTPUT ${copied}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${source} ${copied}
      COMMAND ${VANTORI_GZIP} -9nf ${copied}
      DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${source}
      COMMENT "Compressing ${source}"
      VERBATIM)
    list(APPEND compressed ${copied}.gz)
  endforeach()
  add_custom_target(vantori_documents ALL DEPENDS ${compressed})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/vantori.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantori)
endif()
