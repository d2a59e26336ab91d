/* Expat's configuration for the Windows build (mingw-w64): what Debian's configure finds for
   its own build of the same sources, with its options (DTD and namespaces compiled in, XML_GE
   for the memory accounting of Debian's patches). Its CMake project cannot be used: Debian's
   patches test `XML_DTD == 1`, which its configuration header leaves empty. */
#ifndef EXPAT_CONFIG_H
#define EXPAT_CONFIG_H 1

#define BYTEORDER 1234
#define HAVE_INTTYPES_H 1
#define HAVE_MEMORY_H 1
#define HAVE_STDINT_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRINGS_H 1
#define HAVE_STRING_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_UNISTD_H 1
#define STDC_HEADERS 1
#define PACKAGE "expat"
#define PACKAGE_NAME "expat"
#define PACKAGE_TARNAME "expat"
#define PACKAGE_VERSION "2.5.0"
#define PACKAGE_STRING "expat 2.5.0"
#define PACKAGE_URL ""
#define XML_CONTEXT_BYTES 1024
#define XML_DTD 1
#define XML_NS 1
#define XML_GE 1

#endif
