# The Windows edition: what `cmake --install` puts in the program's folder (vantori.exe, the Qt
# and mingw DLLs it loads, its platform and style plugins, Qt's French texts, qt.conf), the same
# files beside the executables of the build tree so that the tests run there, the portable zip
# and the NSIS installer.

# Qt's own DLLs and plugins, and the C++ runtime of the mingw-w64 compiler that built them.
set(VANTORI_QT_DLLS Core Gui Widgets)
set(VANTORI_QT_PLUGINS platforms/qwindows styles/qwindowsvistastyle)
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(VANTORI_QT_BIN ${qt_core_dll} DIRECTORY)
get_filename_component(VANTORI_QT_PREFIX ${VANTORI_QT_BIN} DIRECTORY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE libwinpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
set(VANTORI_RUNTIME_DLLS ${libstdcxx} ${libgcc} ${libwinpthread})
foreach(dll ${VANTORI_QT_DLLS})
  list(APPEND VANTORI_RUNTIME_DLLS ${VANTORI_QT_BIN}/Qt6${dll}.dll)
endforeach()
foreach(dll ${VANTORI_RUNTIME_DLLS})
  if(NOT EXISTS ${dll})
    message(FATAL_ERROR "Windows edition: ${dll} not found")
  endif()
endforeach()
# Qt's French texts come from Debian's qt6-translations-l10n: the file is the same on every system.
find_file(VANTORI_QT_FRENCH qtbase_fr.qm PATHS /usr/share/qt6/translations NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)

# The program's folder: everything beside vantori.exe, where Windows looks for DLLs first.
# qt.conf makes that folder Qt's prefix, so that the translations are found in it.
set(VANTORI_QT_CONF ${PROJECT_BINARY_DIR}/packaging/qt.conf)
file(WRITE ${VANTORI_QT_CONF} "[Paths]\nPrefix = .\n")
install(FILES ${VANTORI_RUNTIME_DLLS} ${VANTORI_QT_CONF} DESTINATION .)
foreach(plugin ${VANTORI_QT_PLUGINS})
  get_filename_component(folder ${plugin} DIRECTORY)
  install(FILES ${VANTORI_QT_PREFIX}/plugins/${plugin}.dll DESTINATION ${folder})
endforeach()
install(FILES ${VANTORI_QT_FRENCH} DESTINATION translations)
# `cmake --install --strip` strips the DLLs too (the C++ runtime alone shrinks from 23 MB to 2).
set(stripped)
foreach(dll ${VANTORI_RUNTIME_DLLS})
  get_filename_component(name ${dll} NAME)
  list(APPEND stripped ${name})
endforeach()
foreach(plugin ${VANTORI_QT_PLUGINS})
  list(APPEND stripped ${plugin}.dll)
endforeach()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(name ${stripped})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${CMAKE_INSTALL_PREFIX}/\${name}\")
    endforeach()
  endif()")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/copyright
        DESTINATION .)

# The same files beside the build tree's executables (tests included), with the offscreen
# platform the tests run on.
set(runtime ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
if(NOT runtime)
  set(runtime ${PROJECT_BINARY_DIR})
endif()
set(copies)
foreach(file ${VANTORI_RUNTIME_DLLS} ${VANTORI_QT_CONF})
  get_filename_component(name ${file} NAME)
  list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${runtime}/${name})
endforeach()
foreach(plugin ${VANTORI_QT_PLUGINS} platforms/qoffscreen)
  get_filename_component(folder ${plugin} DIRECTORY)
  list(APPEND copies COMMAND ${CMAKE_COMMAND} -E make_directory ${runtime}/${folder}
       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VANTORI_QT_PREFIX}/plugins/${plugin}.dll
               ${runtime}/${folder}/)
endforeach()
list(APPEND copies COMMAND ${CMAKE_COMMAND} -E make_directory ${runtime}/translations
     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VANTORI_QT_FRENCH} ${runtime}/translations/)
add_custom_target(vantori_runtime ALL ${copies} COMMENT "Qt and mingw DLLs beside the executables")

# The portable folder and the installer are made from one install of the program into the
# build tree (`cmake --install`), with the sample files beside vantori.exe: a first start from
# the folder, or from the installer's shortcut, opens them.
set(VANTORI_STAGE ${PROJECT_BINARY_DIR}/packaging/Vantori)
set(VANTORI_PORTABLE_ZIP ${PROJECT_BINARY_DIR}/vantori-${PROJECT_VERSION}-windows.zip)
set(VANTORI_SETUP ${PROJECT_BINARY_DIR}/vantori-${PROJECT_VERSION}-setup.exe)
find_program(VANTORI_MAKENSIS makensis NO_CMAKE_FIND_ROOT_PATH)
# The files the uninstaller removes, one by one: never a folder's whole content.
set(VANTORI_NSIS_DELETE)
foreach(file ${VANTORI_RUNTIME_DLLS} ${VANTORI_QT_CONF} README.md copyright CCAM.TXT GYNECO.TXT)
  get_filename_component(name ${file} NAME)
  string(APPEND VANTORI_NSIS_DELETE "  Delete \"$INSTDIR\\${name}\"\n")
endforeach()
foreach(plugin ${VANTORI_QT_PLUGINS} translations/qtbase_fr)
  string(REPLACE "/" "\\" plugin ${plugin})
  string(APPEND VANTORI_NSIS_DELETE "  Delete \"$INSTDIR\\${plugin}.*\"\n")
endforeach()
foreach(folder platforms styles translations)
  string(APPEND VANTORI_NSIS_DELETE "  RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
set(VANTORI_NSIS_ICON ${PROJECT_SOURCE_DIR}/app/icons/vantori.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantori.nsi.in ${PROJECT_BINARY_DIR}/packaging/vantori.nsi
               @ONLY)
add_custom_command(
  OUTPUT ${VANTORI_PORTABLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VANTORI_STAGE}
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${VANTORI_STAGE} --strip
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/examples/CCAM.TXT
          ${PROJECT_SOURCE_DIR}/examples/GYNECO.TXT ${VANTORI_STAGE}/
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VANTORI_PORTABLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/packaging
          ${CMAKE_COMMAND} -E tar cf ${VANTORI_PORTABLE_ZIP} --format=zip Vantori
  DEPENDS vantori ${PROJECT_SOURCE_DIR}/examples/CCAM.TXT ${PROJECT_SOURCE_DIR}/examples/GYNECO.TXT
  COMMENT "Portable folder and vantori-${PROJECT_VERSION}-windows.zip"
  VERBATIM)
set(packages ${VANTORI_PORTABLE_ZIP})
if(VANTORI_MAKENSIS)
  add_custom_command(
    OUTPUT ${VANTORI_SETUP}
    COMMAND ${VANTORI_MAKENSIS} -V2 -INPUTCHARSET UTF8 ${PROJECT_BINARY_DIR}/packaging/vantori.nsi
    DEPENDS ${VANTORI_PORTABLE_ZIP} ${PROJECT_BINARY_DIR}/packaging/vantori.nsi
    COMMENT "Installer vantori-${PROJECT_VERSION}-setup.exe"
    VERBATIM)
  list(APPEND packages ${VANTORI_SETUP})
else()
  message(STATUS "makensis not found: no installer (Debian package nsis)")
endif()
add_custom_target(vantori_windows_packages ALL DEPENDS ${packages})
