# A build for a package (Release, RelWithDebInfo, MinSizeRel) on Debian takes Debian's own
# compiler and linker flags, as dpkg-buildpackage gives them, with every hardening feature on
# (hardening=+all: _FORTIFY_SOURCE, the stack protector, format checks, -z relro, -z now). The
# build type keeps its optimisation and debug levels, and the sources keep their paths for a
# debugger (the flags' -ffile-prefix-map is left out). Sanitizer and fuzz builds keep theirs.
option(VANTORI_DEBIAN_FLAGS "Add Debian's hardening flags (dpkg-buildflags) to a release build" ON)
set(VANTORI_HARDENED OFF)
if(VANTORI_DEBIAN_FLAGS AND NOT VANTORI_SANITIZE AND NOT VANTORI_FUZZ AND UNIX
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  find_program(VANTORI_DPKG_BUILDFLAGS dpkg-buildflags)
endif()
if(VANTORI_DPKG_BUILDFLAGS AND VANTORI_DEBIAN_FLAGS AND NOT VANTORI_SANITIZE AND NOT VANTORI_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env
              "DEB_BUILD_MAINT_OPTIONS=hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}"
              ${VANTORI_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      RESULT_VARIABLE code OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${code})")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-O[0-9sgz]*|-g[0-9]*|-ffile-prefix-map=.*)$")
    set(debian_${kind} ${flags})
  endforeach()
  add_compile_options(${debian_CPPFLAGS} ${debian_CXXFLAGS})
  add_link_options(${debian_LDFLAGS})
  set(VANTORI_HARDENED ON)
  message(STATUS "Debian's flags: ${debian_CPPFLAGS} ${debian_CXXFLAGS} | ${debian_LDFLAGS}")
endif()
