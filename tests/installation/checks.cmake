# Helpers of the installation test scripts.

function(fail texte)
  message(FATAL_ERROR "${texte}")
endfunction()

# Runs a command and fails with its output when it fails.
function(run_checked)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE sortie
                  ERROR_VARIABLE sortie)
  if(NOT code EQUAL 0)
    fail("failed (${code}): ${ARGN}\n${sortie}")
  endif()
endfunction()

# A validator: it must exist, succeed, and report no error or warning line.
function(validate)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE sortie
                  ERROR_VARIABLE sortie)
  message(STATUS "${ARGN}:\n${sortie}")
  if(NOT code EQUAL 0 OR sortie MATCHES "(^|\n)[^\n]*(error|warning)[: ]|(^|\n)[EW]: ")
    fail("validation failed (${code}): ${ARGN}\n${sortie}")
  endif()
endfunction()

# The path of a required tool, in the named variable.
function(find_tool variable programme paquet)
  find_program(chemin_${variable} ${programme})
  if(NOT chemin_${variable})
    fail("${programme} is missing: install the Debian package ${paquet} (scripts/deps.sh test)")
  endif()
  set(${variable} ${chemin_${variable}} PARENT_SCOPE)
endfunction()

# The value of a key in the [Desktop Entry] group, untranslated.
function(desktop_key fichier cle variable)
  file(STRINGS "${fichier}" lignes REGEX "^${cle}=")
  list(LENGTH lignes n)
  if(NOT n EQUAL 1)
    fail("${fichier}: ${n} lines ${cle}=")
  endif()
  string(REGEX REPLACE "^${cle}=" "" valeur "${lignes}")
  set(${variable} "${valeur}" PARENT_SCOPE)
endfunction()

# An installed program of a system package carries no library search path of its own.
function(check_no_search_path binaire)
  find_tool(readelf readelf binutils)
  execute_process(COMMAND ${readelf} -d "${binaire}" RESULT_VARIABLE code OUTPUT_VARIABLE sortie)
  if(NOT code EQUAL 0)
    fail("readelf -d ${binaire} failed")
  endif()
  if(sortie MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
    fail("${binaire} has a library search path: ${CMAKE_MATCH_0}")
  endif()
endfunction()
