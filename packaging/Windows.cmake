# The Windows edition: what `cmake --install` puts in the program's folder (vantori.exe, the Qt
# and mingw DLLs it loads, its platform and style plugins, Qt's French texts, qt.conf), the same
# files beside the executables of the build tree so that the tests run there, the portable zip,
# the per-user NSIS installer and the per-machine MSI, signed when a certificate is given, and
# their SHA256SUMS.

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
# The texts a Windows user opens with Notepad: the MIT licence and a short LISEZMOI, with
# Windows line ends.
function(vantori_windows_text source target)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${target} "${text}")
endfunction()
set(VANTORI_LICENSE_TXT ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt)
vantori_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${VANTORI_LICENSE_TXT})
vantori_windows_text(${CMAKE_CURRENT_LIST_DIR}/LISEZMOI.txt ${PROJECT_BINARY_DIR}/packaging/LISEZMOI.txt)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${VANTORI_LICENSE_TXT}
        ${PROJECT_BINARY_DIR}/packaging/LISEZMOI.txt DESTINATION .)
# Windows has no DejaVu Sans, the report's PDF font: the program folder holds it, with its
# licence, and the program loads the fonts of its fonts/ folder at start.
set(VANTORI_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
foreach(font ${VANTORI_FONTS})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Windows edition: ${font} not found (Debian package fonts-dejavu-core)")
  endif()
endforeach()
vantori_windows_text(/usr/share/doc/fonts-dejavu-core/copyright
                     ${PROJECT_BINARY_DIR}/packaging/LICENCE-DejaVu.txt)
install(FILES ${VANTORI_FONTS} ${PROJECT_BINARY_DIR}/packaging/LICENCE-DejaVu.txt DESTINATION fonts)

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
# the folder opens them; the shortcuts start the program in the user's Documents, where the
# first open dialog then looks.
set(VANTORI_STAGE ${PROJECT_BINARY_DIR}/packaging/Vantori)
set(VANTORI_PORTABLE_ZIP ${PROJECT_BINARY_DIR}/vantori-${PROJECT_VERSION}-windows.zip)
set(VANTORI_SETUP ${PROJECT_BINARY_DIR}/vantori-${PROJECT_VERSION}-setup.exe)
find_program(VANTORI_MAKENSIS makensis NO_CMAKE_FIND_ROOT_PATH)
# Every file of the program's folder but vantori.exe, relative to it: the uninstaller removes
# them one by one (never a folder's whole content), the MSI lists them.
set(VANTORI_PROGRAM_FILES)
foreach(file ${VANTORI_RUNTIME_DLLS} ${VANTORI_QT_CONF} README.md LICENSE.txt LISEZMOI.txt
             CCAM.TXT GYNECO.TXT)
  get_filename_component(name ${file} NAME)
  list(APPEND VANTORI_PROGRAM_FILES ${name})
endforeach()
foreach(plugin ${VANTORI_QT_PLUGINS})
  list(APPEND VANTORI_PROGRAM_FILES ${plugin}.dll)
endforeach()
foreach(font ${VANTORI_FONTS} LICENCE-DejaVu.txt)
  get_filename_component(name ${font} NAME)
  list(APPEND VANTORI_PROGRAM_FILES fonts/${name})
endforeach()
list(APPEND VANTORI_PROGRAM_FILES translations/qtbase_fr.qm)
set(VANTORI_PROGRAM_FOLDERS platforms styles translations fonts)
set(VANTORI_NSIS_DELETE)
foreach(file ${VANTORI_PROGRAM_FILES})
  string(REPLACE "/" "\\" file ${file})
  string(APPEND VANTORI_NSIS_DELETE "  Delete \"$INSTDIR\\${file}\"\n")
endforeach()
foreach(folder ${VANTORI_PROGRAM_FOLDERS})
  string(APPEND VANTORI_NSIS_DELETE "  RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
set(VANTORI_URL "https://vantori.fr/")
set(VANTORI_HELP_URL "https://vantori.fr/aide/")
# Signs a file in place when VANTORI_SIGN_PFX names a certificate (see README); else leaves it.
set(VANTORI_SIGN ${CMAKE_CURRENT_LIST_DIR}/windows-sign.sh)
set(VANTORI_UNINSTALLER ${PROJECT_BINARY_DIR}/packaging/uninstall.exe)
set(VANTORI_UNINSTALLER_WRITER ${PROJECT_BINARY_DIR}/packaging/uninstaller-writer.exe)
set(VANTORI_UNINSTALL_KEEP "${VANTORI_SIGN} --uninstaller \"%1\" \"${VANTORI_UNINSTALLER}\"")
set(VANTORI_SETUP_FINALIZE "${VANTORI_SIGN} \"%1\"")
set(VANTORI_NSIS_ICON ${PROJECT_SOURCE_DIR}/app/icons/vantori.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantori.nsi.in ${PROJECT_BINARY_DIR}/packaging/vantori.nsi
               @ONLY)
add_custom_command(
  OUTPUT ${VANTORI_PORTABLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VANTORI_STAGE}
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${VANTORI_STAGE} --strip
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/examples/CCAM.TXT
          ${PROJECT_SOURCE_DIR}/examples/GYNECO.TXT ${VANTORI_STAGE}/
  COMMAND ${VANTORI_SIGN} --folder ${VANTORI_STAGE}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VANTORI_PORTABLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/packaging
          ${CMAKE_COMMAND} -E tar cf ${VANTORI_PORTABLE_ZIP} --format=zip Vantori
  DEPENDS vantori ${PROJECT_SOURCE_DIR}/examples/CCAM.TXT ${PROJECT_SOURCE_DIR}/examples/GYNECO.TXT
          ${CMAKE_CURRENT_LIST_DIR}/LISEZMOI.txt ${VANTORI_SIGN}
  COMMENT "Portable folder and vantori-${PROJECT_VERSION}-windows.zip"
  VERBATIM)
set(packages ${VANTORI_PORTABLE_ZIP})
if(VANTORI_MAKENSIS)
  add_custom_command(
    OUTPUT ${VANTORI_SETUP}
    COMMAND ${VANTORI_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DUNINSTALLER
            ${PROJECT_BINARY_DIR}/packaging/vantori.nsi
    COMMAND ${CMAKE_COMMAND} -E rm -f ${VANTORI_UNINSTALLER_WRITER}
    COMMAND ${VANTORI_MAKENSIS} -V2 -INPUTCHARSET UTF8 ${PROJECT_BINARY_DIR}/packaging/vantori.nsi
    DEPENDS ${VANTORI_PORTABLE_ZIP} ${PROJECT_BINARY_DIR}/packaging/vantori.nsi ${VANTORI_SIGN}
    COMMENT "Installer vantori-${PROJECT_VERSION}-setup.exe"
    VERBATIM)
  list(APPEND packages ${VANTORI_SETUP})
else()
  message(STATUS "makensis not found: no installer (Debian package nsis)")
endif()
set(VANTORI_TEST_PACKAGES)
include(${CMAKE_CURRENT_LIST_DIR}/WindowsMsi.cmake)

# SHA256SUMS beside the artefacts, for the publisher's download page.
set(VANTORI_SUMS ${PROJECT_BINARY_DIR}/SHA256SUMS)
set(names "")
foreach(package ${packages})
  get_filename_component(name ${package} NAME)
  string(APPEND names " ${name}")
endforeach()
add_custom_command(
  OUTPUT ${VANTORI_SUMS}
  COMMAND sh -c "sha256sum ${names} > SHA256SUMS"
  DEPENDS ${packages}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "SHA256SUMS"
  VERBATIM)
add_custom_target(vantori_windows_packages ALL DEPENDS ${packages} ${VANTORI_SUMS}
                                                     ${VANTORI_TEST_PACKAGES})
