# Helpers of the installation test scripts.

function(fail text)
  message(FATAL_ERROR "${text}")
endfunction()

# Runs a command and fails with its output when it fails.
function(run_checked)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT code EQUAL 0)
    fail("failed (${code}): ${ARGN}\n${output}")
  endif()
endfunction()

# A validator: it must exist, succeed, and report no error or warning line.
function(validate)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  message(STATUS "${ARGN}:\n${output}")
  if(NOT code EQUAL 0 OR output MATCHES "(^|\n)[^\n]*(error|warning)[: ]|(^|\n)[EW]: ")
    fail("validation failed (${code}): ${ARGN}\n${output}")
  endif()
endfunction()

# The path of a required tool, in the named variable.
function(find_tool variable program package)
  find_program(path_${variable} ${program})
  if(NOT path_${variable})
    fail("${program} is missing: install the Debian package ${package} (scripts/deps.sh test)")
  endif()
  set(${variable} ${path_${variable}} PARENT_SCOPE)
endfunction()

# The value of a key in the [Desktop Entry] group, untranslated.
function(desktop_key fileName key variable)
  file(STRINGS "${fileName}" lines REGEX "^${key}=")
  list(LENGTH lines n)
  if(NOT n EQUAL 1)
    fail("${fileName}: ${n} lines ${key}=")
  endif()
  string(REGEX REPLACE "^${key}=" "" value "${lines}")
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# An installed program of a system package carries no library search path of its own.
function(check_no_search_path binary)
  find_tool(readelf readelf binutils)
  execute_process(COMMAND ${readelf} -d "${binary}" RESULT_VARIABLE code OUTPUT_VARIABLE output)
  if(NOT code EQUAL 0)
    fail("readelf -d ${binary} failed")
  endif()
  if(output MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
    fail("${binary} has a library search path: ${CMAKE_MATCH_0}")
  endif()
endfunction()
