# Helpers of the installation test scripts.

function(echec texte)
  message(FATAL_ERROR "${texte}")
endfunction()

# Runs a command and fails with its output when it fails.
function(executer)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE sortie
                  ERROR_VARIABLE sortie)
  if(NOT code EQUAL 0)
    echec("failed (${code}): ${ARGN}\n${sortie}")
  endif()
endfunction()

# A validator: it must exist, succeed, and report no error or warning line.
function(valider)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE sortie
                  ERROR_VARIABLE sortie)
  message(STATUS "${ARGN}:\n${sortie}")
  if(NOT code EQUAL 0 OR sortie MATCHES "(^|\n)[^\n]*(error|warning)[: ]|(^|\n)[EW]: ")
    echec("validation failed (${code}): ${ARGN}\n${sortie}")
  endif()
endfunction()

# The path of a required tool, in the named variable.
function(outil variable programme paquet)
  find_program(chemin_${variable} ${programme})
  if(NOT chemin_${variable})
    echec("${programme} is missing: install the Debian package ${paquet} (scripts/deps.sh test)")
  endif()
  set(${variable} ${chemin_${variable}} PARENT_SCOPE)
endfunction()

# The value of a key in the [Desktop Entry] group, untranslated.
function(cle_desktop fichier cle variable)
  file(STRINGS "${fichier}" lignes REGEX "^${cle}=")
  list(LENGTH lignes n)
  if(NOT n EQUAL 1)
    echec("${fichier}: ${n} lines ${cle}=")
  endif()
  string(REGEX REPLACE "^${cle}=" "" valeur "${lignes}")
  set(${variable} "${valeur}" PARENT_SCOPE)
endfunction()

# An installed program of a system package carries no library search path of its own.
function(sans_chemin_de_recherche binaire)
  outil(readelf readelf binutils)
  execute_process(COMMAND ${readelf} -d "${binaire}" RESULT_VARIABLE code OUTPUT_VARIABLE sortie)
  if(NOT code EQUAL 0)
    echec("readelf -d ${binaire} failed")
  endif()
  if(sortie MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
    echec("${binaire} has a library search path: ${CMAKE_MATCH_0}")
  endif()
endfunction()
