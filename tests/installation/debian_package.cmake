# `cpack -G DEB` into DEST: the package holds the installed files under /usr, depends on the
# libraries it links and on the data it reads at run time, and keeps Debian's conventions as
# lintian checks them (copyright file, changelog, manual page).
# cmake -DBUILD_DIR=... -DDEST=... -DVERSION=... -DAPPSTREAM_ID=... -P debian_package.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

find_tool(cpack cpack cmake)
find_tool(dpkg_deb dpkg-deb dpkg)
find_tool(dpkg_shlibdeps dpkg-shlibdeps dpkg-dev)
find_tool(lintian lintian lintian)

file(REMOVE_RECURSE "${DEST}")
run_checked(${cpack} -G DEB -B "${DEST}" --config "${BUILD_DIR}/CPackConfig.cmake")
file(GLOB packages "${DEST}/*.deb")
list(LENGTH packages n)
if(NOT n EQUAL 1)
  fail("cpack made ${n} packages in ${DEST}: ${packages}")
endif()
get_filename_component(packageFile "${packages}" NAME)
if(NOT packageFile MATCHES "^vantori_${VERSION}_[a-z0-9]+\\.deb$")
  fail("package file named ${packageFile}, not vantori_${VERSION}_<arch>.deb")
endif()

# Control fields.
function(control_field fieldName variable)
  execute_process(COMMAND ${dpkg_deb} -f "${packages}" ${fieldName} RESULT_VARIABLE code
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT code EQUAL 0)
    fail("dpkg-deb -f ${packageFile} ${fieldName} failed")
  endif()
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()
control_field(Package package)
control_field(Version version)
control_field(Depends depends)
control_field(Maintainer maintainer)
control_field(Section section)
control_field(Description description)
control_field(Homepage homepage)
message(STATUS "Depends: ${depends}")
if(NOT package STREQUAL "vantori" OR NOT version STREQUAL "${VERSION}")
  fail("package ${package} ${version}, not vantori ${VERSION}")
endif()
if(maintainer STREQUAL "" OR section STREQUAL "" OR description STREQUAL "")
  fail("Maintainer, Section or Description missing")
endif()

# Each dependency as a package name, versions dropped.
string(REGEX REPLACE "\\([^)]*\\)" "" names "${depends}")
string(REGEX REPLACE "[ \t]" "" names "${names}")
string(REPLACE "|" "," names "${names}")
string(REPLACE "," ";" names "${names}")
set(required libqt6widgets6 libqt6gui6 libqt6core6 qt6-translations-l10n fonts-dejavu-core)
# The beep's library, when the program was built with it.
execute_process(COMMAND readelf -d "${BUILD_DIR}/app/vantori" OUTPUT_VARIABLE dynamicSection)
if(dynamicSection MATCHES "libcanberra\\.so")
  list(APPEND required libcanberra0)
endif()
foreach(r ${required})
  if(NOT r IN_LIST names)
    fail("Depends lacks ${r}: ${depends}")
  endif()
endforeach()

# The file list: everything under /usr, the program and its desktop files among it.
execute_process(COMMAND ${dpkg_deb} -c "${packages}" RESULT_VARIABLE code OUTPUT_VARIABLE listing)
if(NOT code EQUAL 0)
  fail("dpkg-deb -c ${packageFile} failed")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(paths)
foreach(line ${lines})
  string(REGEX REPLACE "^.* \\./" "/" path "${line}")
  string(REGEX REPLACE " -> .*$" "" path "${path}")
  if(NOT path MATCHES "^/usr/")
    fail("file outside /usr in the package: ${line}")
  endif()
  list(APPEND paths "${path}")
endforeach()
foreach(f /usr/bin/vantori
          /usr/share/applications/vantori.desktop
          /usr/share/icons/hicolor/32x32/apps/vantori.png
          /usr/share/icons/hicolor/scalable/apps/vantori.svg
          /usr/share/metainfo/${APPSTREAM_ID}.metainfo.xml
          /usr/share/doc/vantori/README.md
          /usr/share/doc/vantori/copyright
          /usr/share/doc/vantori/changelog.gz
          /usr/share/man/man1/vantori.1.gz)
  if(NOT f IN_LIST paths)
    fail("${f} missing from the package:\n${listing}")
  endif()
endforeach()
string(REGEX MATCH "[^\n]* \\./usr/bin/vantori(\n|$)" programLine "${listing}")
if(NOT programLine MATCHES "^-rwxr-xr-x root/root ")
  fail("/usr/bin/vantori is not an executable owned by root: ${programLine}")
endif()

# The changelog's latest entry is this version, and the software centres' homepage is the
# package's.
set(root "${DEST}/racine")
run_checked(${dpkg_deb} -x "${packages}" "${root}")
execute_process(COMMAND gzip -dc "${root}/usr/share/doc/vantori/changelog.gz"
                RESULT_VARIABLE code OUTPUT_VARIABLE changelog)
if(NOT code EQUAL 0 OR NOT changelog MATCHES "^vantori \\(${VERSION}\\) ")
  string(REGEX MATCH "^[^\n]*" firstLine "${changelog}")
  fail("changelog.gz does not start with version ${VERSION}: '${firstLine}'")
endif()
file(READ "${root}/usr/share/metainfo/${APPSTREAM_ID}.metainfo.xml" xml)
if(NOT xml MATCHES "<url type=\"homepage\">([^<]*)</url>" OR NOT CMAKE_MATCH_1 STREQUAL "${homepage}")
  fail("AppStream homepage '${CMAKE_MATCH_1}' is not the package's Homepage '${homepage}'")
endif()

# Debian's own checks: no error and no warning; among the informational tags, none of a
# hardening flag missing or of a section a Debian build strips, in a build that has Debian's
# flags (HARDENED: packaging/DebianFlags.cmake; a sanitizer build has its own).
execute_process(COMMAND ${lintian} --fail-on error,warning --display-info "${packages}"
                RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "lintian ${packageFile}:\n${output}")
if(NOT code EQUAL 0)
  fail("lintian found errors or warnings (${code}) in ${packageFile}:\n${output}")
endif()
if(HARDENED AND output MATCHES "[^\n]*(hardening-[a-z-]*|binary-has-unneeded-section)[^\n]*")
  fail("lintian: ${CMAKE_MATCH_0}")
endif()
# What the overridden fortify hint cannot show, the binary does: bound at load (-z now), its
# relocations read-only (-z relro), the stack protector linked, no compiler identification.
if(HARDENED)
  set(program "${root}/usr/bin/vantori")
  execute_process(COMMAND readelf -W -d -l -S --dyn-syms "${program}" OUTPUT_VARIABLE elf)
  foreach(trait "BIND_NOW|FLAGS_1[^\n]*NOW" "GNU_RELRO" "__stack_chk_fail")
    if(NOT elf MATCHES "${trait}")
      fail("${program} lacks ${trait} (readelf)")
    endif()
  endforeach()
  if(elf MATCHES "] \\.comment ")
    fail("${program} keeps its .comment section")
  endif()
endif()
message(STATUS "${packageFile}: files, dependencies and Debian conventions as expected")
