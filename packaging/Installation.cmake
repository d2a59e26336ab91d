# What `cmake --install` puts beside the executable for the desktop: the menu entry, the icon
# in the hicolor theme and the AppStream description read by software centres.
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
install(FILES ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantori)
