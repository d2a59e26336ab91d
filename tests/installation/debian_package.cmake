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
file(GLOB paquets "${DEST}/*.deb")
list(LENGTH paquets n)
if(NOT n EQUAL 1)
  fail("cpack made ${n} packages in ${DEST}: ${paquets}")
endif()
get_filename_component(nom "${paquets}" NAME)
if(NOT nom MATCHES "^vantori_${VERSION}_[a-z0-9]+\\.deb$")
  fail("package file named ${nom}, not vantori_${VERSION}_<arch>.deb")
endif()

# Control fields.
function(control_field nomChamp variable)
  execute_process(COMMAND ${dpkg_deb} -f "${paquets}" ${nomChamp} RESULT_VARIABLE code
                  OUTPUT_VARIABLE valeur OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT code EQUAL 0)
    fail("dpkg-deb -f ${nom} ${nomChamp} failed")
  endif()
  set(${variable} "${valeur}" PARENT_SCOPE)
endfunction()
control_field(Package paquet)
control_field(Version version)
control_field(Depends depends)
control_field(Maintainer mainteneur)
control_field(Section section)
control_field(Description description)
control_field(Homepage homepage)
message(STATUS "Depends: ${depends}")
if(NOT paquet STREQUAL "vantori" OR NOT version STREQUAL "${VERSION}")
  fail("package ${paquet} ${version}, not vantori ${VERSION}")
endif()
if(mainteneur STREQUAL "" OR section STREQUAL "" OR description STREQUAL "")
  fail("Maintainer, Section or Description missing")
endif()

# Each dependency as a package name, versions dropped.
string(REGEX REPLACE "\\([^)]*\\)" "" noms "${depends}")
string(REGEX REPLACE "[ \t]" "" noms "${noms}")
string(REPLACE "|" "," noms "${noms}")
string(REPLACE "," ";" noms "${noms}")
set(requis libqt6widgets6 libqt6gui6 libqt6core6 qt6-translations-l10n fonts-dejavu-core)
# The beep's library, when the program was built with it.
execute_process(COMMAND readelf -d "${BUILD_DIR}/app/vantori" OUTPUT_VARIABLE dynamique)
if(dynamique MATCHES "libcanberra\\.so")
  list(APPEND requis libcanberra0)
endif()
foreach(r ${requis})
  if(NOT r IN_LIST noms)
    fail("Depends lacks ${r}: ${depends}")
  endif()
endforeach()

# The file list: everything under /usr, the program and its desktop files among it.
execute_process(COMMAND ${dpkg_deb} -c "${paquets}" RESULT_VARIABLE code OUTPUT_VARIABLE liste)
if(NOT code EQUAL 0)
  fail("dpkg-deb -c ${nom} failed")
endif()
string(REGEX REPLACE "\n$" "" liste "${liste}")
string(REPLACE "\n" ";" lignes "${liste}")
set(chemins)
foreach(ligne ${lignes})
  string(REGEX REPLACE "^.* \\./" "/" chemin "${ligne}")
  string(REGEX REPLACE " -> .*$" "" chemin "${chemin}")
  if(NOT chemin MATCHES "^/usr/")
    fail("file outside /usr in the package: ${ligne}")
  endif()
  list(APPEND chemins "${chemin}")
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
  if(NOT f IN_LIST chemins)
    fail("${f} missing from the package:\n${liste}")
  endif()
endforeach()
string(REGEX MATCH "[^\n]* \\./usr/bin/vantori(\n|$)" ligne_programme "${liste}")
if(NOT ligne_programme MATCHES "^-rwxr-xr-x root/root ")
  fail("/usr/bin/vantori is not an executable owned by root: ${ligne_programme}")
endif()

# The changelog's latest entry is this version, and the software centres' homepage is the
# package's.
set(racine "${DEST}/racine")
run_checked(${dpkg_deb} -x "${paquets}" "${racine}")
execute_process(COMMAND gzip -dc "${racine}/usr/share/doc/vantori/changelog.gz"
                RESULT_VARIABLE code OUTPUT_VARIABLE changelog)
if(NOT code EQUAL 0 OR NOT changelog MATCHES "^vantori \\(${VERSION}\\) ")
  string(REGEX MATCH "^[^\n]*" premiere "${changelog}")
  fail("changelog.gz does not start with version ${VERSION}: '${premiere}'")
endif()
file(READ "${racine}/usr/share/metainfo/${APPSTREAM_ID}.metainfo.xml" xml)
if(NOT xml MATCHES "<url type=\"homepage\">([^<]*)</url>" OR NOT CMAKE_MATCH_1 STREQUAL "${homepage}")
  fail("AppStream homepage '${CMAKE_MATCH_1}' is not the package's Homepage '${homepage}'")
endif()

# Debian's own checks: no error and no warning; among the informational tags, none of a
# hardening flag missing or of a section a Debian build strips, in a build that has Debian's
# flags (HARDENED: packaging/DebianFlags.cmake; a sanitizer build has its own).
execute_process(COMMAND ${lintian} --fail-on error,warning --display-info "${paquets}"
                RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
message(STATUS "lintian ${nom}:\n${sortie}")
if(NOT code EQUAL 0)
  fail("lintian found errors or warnings (${code}) in ${nom}:\n${sortie}")
endif()
if(HARDENED AND sortie MATCHES "[^\n]*(hardening-[a-z-]*|binary-has-unneeded-section)[^\n]*")
  fail("lintian: ${CMAKE_MATCH_0}")
endif()
# What the overridden fortify hint cannot show, the binary does: bound at load (-z now), its
# relocations read-only (-z relro), the stack protector linked, no compiler identification.
if(HARDENED)
  set(programme "${racine}/usr/bin/vantori")
  execute_process(COMMAND readelf -W -d -l -S --dyn-syms "${programme}" OUTPUT_VARIABLE elf)
  foreach(trait "BIND_NOW|FLAGS_1[^\n]*NOW" "GNU_RELRO" "__stack_chk_fail")
    if(NOT elf MATCHES "${trait}")
      fail("${programme} lacks ${trait} (readelf)")
    endif()
  endforeach()
  if(elf MATCHES "] \\.comment ")
    fail("${programme} keeps its .comment section")
  endif()
endif()
message(STATUS "${nom}: files, dependencies and Debian conventions as expected")
