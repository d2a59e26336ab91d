# `cmake --install` into DEST: every file of the desktop integration and of the documentation
# in its place, the menu entry and the AppStream description accepted by their validators.
# cmake -DBUILD_DIR=... -DDEST=... -DVERSION=... -DAPPSTREAM_ID=... -P install_tree.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

file(REMOVE_RECURSE "${DEST}")
run_checked(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${DEST}")

set(desktop "${DEST}/share/applications/vantori.desktop")
set(metainfo "${DEST}/share/metainfo/${APPSTREAM_ID}.metainfo.xml")
set(png "${DEST}/share/icons/hicolor/32x32/apps/vantori.png")
set(svg "${DEST}/share/icons/hicolor/scalable/apps/vantori.svg")
set(page "${DEST}/share/man/man1/vantori.1.gz")
set(doc "${DEST}/share/doc/vantori")
foreach(f "${DEST}/bin/vantori" "${desktop}" "${metainfo}" "${png}" "${svg}" "${page}"
          "${doc}/copyright" "${doc}/changelog.gz" "${doc}/README.md")
  if(NOT EXISTS "${f}" OR IS_DIRECTORY "${f}")
    fail("not installed: ${f}")
  endif()
endforeach()
run_checked(test -x "${DEST}/bin/vantori")
check_no_search_path("${DEST}/bin/vantori")

# The icon is the size its folder says.
file(READ "${png}" header LIMIT 24 HEX)
if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452(........)(........)$")
  fail("${png} is not a PNG file")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL "00000020" OR NOT CMAKE_MATCH_2 STREQUAL "00000020")
  fail("${png} is not 32x32 (width ${CMAKE_MATCH_1}, height ${CMAKE_MATCH_2}, hexadecimal)")
endif()

# The menu starts the program by name, with no file argument (it reads none), and shows the
# installed icon.
desktop_key("${desktop}" Exec exec)
desktop_key("${desktop}" Icon icon)
desktop_key("${desktop}" Type type)
if(NOT exec STREQUAL "vantori" OR NOT icon STREQUAL "vantori" OR NOT type STREQUAL "Application")
  fail("vantori.desktop: Exec='${exec}' Icon='${icon}' Type='${type}'")
endif()

# The description names this desktop entry and this release.
file(READ "${metainfo}" xml)
if(NOT xml MATCHES "<launchable type=\"desktop-id\">vantori\\.desktop</launchable>")
  fail("${metainfo} does not launch vantori.desktop")
endif()
if(NOT xml MATCHES "<id>${APPSTREAM_ID}</id>")
  fail("${metainfo} does not have the id ${APPSTREAM_ID}")
endif()
if(NOT xml MATCHES "<release version=\"${VERSION}\"")
  fail("${metainfo} has no release ${VERSION}, the project's version")
endif()
# The screenshot is the one published with this version, at an address that names it.
if(NOT xml MATCHES "<image type=\"source\"[^>]*>https://[^<]*/${VERSION}/[^<]*\\.png</image>")
  fail("${metainfo}: no screenshot at an https address naming version ${VERSION}")
endif()

find_tool(desktop_file_validate desktop-file-validate desktop-file-utils)
find_tool(appstreamcli appstreamcli appstream)
validate(${desktop_file_validate} "${desktop}")
validate(${appstreamcli} validate --no-net "${metainfo}")
validate(${appstreamcli} validate-tree --no-net "${DEST}")

# The manual page is found by name in the installed tree and renders without a message from
# groff (the check lintian makes).
find_tool(man man man-db)
execute_process(COMMAND ${man} --warnings -E UTF-8 -l -Tutf8 -Z "${page}" RESULT_VARIABLE code
                OUTPUT_QUIET ERROR_VARIABLE messages)
if(NOT code EQUAL 0 OR NOT messages STREQUAL "")
  fail("man -l ${page} (${code}):\n${messages}")
endif()
execute_process(COMMAND ${man} -M "${DEST}/share/man" -w vantori RESULT_VARIABLE code
                OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT code EQUAL 0 OR NOT found STREQUAL page)
  fail("man -M ${DEST}/share/man -w vantori gives '${found}', not ${page}")
endif()
message(STATUS "install tree in ${DEST}: complete and valid")
