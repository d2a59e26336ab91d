# The per-machine MSI for IT departments (group policy, SCCM, Intune), built with Debian's wixl:
# vantori-<version>-x64.msi installs into Program Files\Vantori (INSTALLDIR), with the install
# marker, a Start-menu shortcut for every user, and its entry in « Applications et
# fonctionnalités ». The upgrade code never changes and the product code is made from the
# version, so that one version always has the same product code and a newer MSI replaces an
# older one in place (MajorUpgrade). Included by Windows.cmake, which lists the files.

find_program(VANTORI_WIXL wixl NO_CMAKE_FIND_ROOT_PATH)
if(NOT VANTORI_WIXL)
  message(STATUS "wixl not found: no MSI (Debian package wixl)")
  return()
endif()
set(VANTORI_UPGRADE_CODE 6F1B2A47-2D0C-4E5B-9C1E-8A4F3D7B5E21)
set(VANTORI_MSI_NAMESPACE 9B7E3C12-5A44-4F0D-8E6B-2C1D0A9F8E37)
set(VANTORI_MSI ${PROJECT_BINARY_DIR}/vantori-${PROJECT_VERSION}-x64.msi)
set(VANTORI_MSI_MARKER ${PROJECT_BINARY_DIR}/packaging/msi/vantori.installed)
file(WRITE ${VANTORI_MSI_MARKER}
     "Vantori installé pour tous les utilisateurs : les réglages de chaque utilisateur sont "
     "dans %APPDATA%\\Vantori\\vantori.INI.\r\n")

# The WiX source for one version: every file a component of its own in its folder. wixl takes
# file names relative to the source's folder only.
function(vantori_wxs out version)
  get_filename_component(here ${out} DIRECTORY)
  file(RELATIVE_PATH stage ${here} ${VANTORI_STAGE})
  file(RELATIVE_PATH VANTORI_MSI_ICON ${here} ${VANTORI_NSIS_ICON})
  file(RELATIVE_PATH VANTORI_MSI_MARKER_FILE ${here} ${VANTORI_MSI_MARKER})
  string(UUID product NAMESPACE ${VANTORI_MSI_NAMESPACE} NAME "Vantori ${version} x64" TYPE SHA1
         UPPER)
  set(files "vantori.exe;${VANTORI_PROGRAM_FILES}")
  set(folders "")
  set(refs "")
  set(n 0)
  foreach(folder "." ${VANTORI_PROGRAM_FOLDERS})
    set(items "")
    foreach(file ${files})
      get_filename_component(dir ${file} DIRECTORY)
      if(dir STREQUAL "")
        set(dir ".")
      endif()
      if(NOT dir STREQUAL folder)
        continue()
      endif()
      math(EXPR n "${n} + 1")
      get_filename_component(name ${file} NAME)
      set(id file${n})
      if(name STREQUAL "vantori.exe")
        set(id vantori.exe)
      endif()
      string(APPEND items "        <Component Id=\"c${n}\" Guid=\"*\" Win64=\"yes\">"
             "<File Id=\"${id}\" Name=\"${name}\" Source=\"${stage}/${file}\" "
             "KeyPath=\"yes\"/></Component>\n")
      string(APPEND refs "      <ComponentRef Id=\"c${n}\"/>\n")
    endforeach()
    if(folder STREQUAL ".")
      set(top "${items}")
    else()
      string(APPEND folders "        <Directory Id=\"dir_${folder}\" Name=\"${folder}\">\n${items}"
             "        </Directory>\n")
    endif()
  endforeach()
  set(VANTORI_MSI_VERSION ${version})
  set(VANTORI_PRODUCT_CODE ${product})
  set(VANTORI_MSI_FILES "${top}${folders}")
  set(VANTORI_MSI_REFS "${refs}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/vantori.wxs.in ${out} @ONLY)
endfunction()

set(VANTORI_WXS ${PROJECT_BINARY_DIR}/packaging/msi/vantori.wxs)
vantori_wxs(${VANTORI_WXS} ${PROJECT_VERSION})
add_custom_command(
  OUTPUT ${VANTORI_MSI}
  COMMAND ${VANTORI_WIXL} -a x64 -o ${VANTORI_MSI} ${VANTORI_WXS}
  COMMAND ${VANTORI_SIGN} ${VANTORI_MSI}
  DEPENDS ${VANTORI_PORTABLE_ZIP} ${VANTORI_WXS} ${VANTORI_MSI_MARKER}
  COMMENT "MSI vantori-${PROJECT_VERSION}-x64.msi"
  VERBATIM)
list(APPEND packages ${VANTORI_MSI})

# The same program as a later version, only for the tests' upgrade in place.
if(BUILD_TESTING)
  set(VANTORI_NEXT_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.99)
  set(VANTORI_NEXT_MSI ${PROJECT_BINARY_DIR}/tests/windows/vantori-${VANTORI_NEXT_VERSION}-x64.msi)
  vantori_wxs(${PROJECT_BINARY_DIR}/packaging/msi/vantori-next.wxs ${VANTORI_NEXT_VERSION})
  add_custom_command(
    OUTPUT ${VANTORI_NEXT_MSI}
    COMMAND ${VANTORI_WIXL} -a x64 -o ${VANTORI_NEXT_MSI}
            ${PROJECT_BINARY_DIR}/packaging/msi/vantori-next.wxs
    DEPENDS ${VANTORI_PORTABLE_ZIP} ${PROJECT_BINARY_DIR}/packaging/msi/vantori-next.wxs
    COMMENT "MSI of a later version, for the upgrade test"
    VERBATIM)
  # Made with the packages (one target for every command that needs the portable folder).
  set(VANTORI_TEST_PACKAGES ${VANTORI_NEXT_MSI})
endif()
