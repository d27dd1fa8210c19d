#!/usr/bin/env bash
# Writes the configure checks' answers of a library's CMake build folder as a file for web/checks:
#   web/checks/record.sh BUILD-FOLDER "what was built" >web/checks/<source>-emscripten-<version>.cmake
# (the build folder of a configure without such a file, with the options scripts/web gives).
set -euo pipefail
echo "# The configure checks' answers of $2, as its checks found them; scripts/web passes this"
echo "# file with -C, so each is read here instead of being a test program compiled and run."
grep -E '^[A-Za-z0-9_]+:INTERNAL=' "$1/CMakeCache.txt" |
  grep -vE '^(CMAKE_|_GNUInstallDirs|_CMAKE|FIND_PACKAGE_MESSAGE|__pkg_config)' |
  grep -E '^(HAVE_|__?[A-Z0-9_]+_LIBZIP|[A-Z0-9_]+_LIBZIP|LIBC_IS_|STDC_HEADERS|WORDS_BIGENDIAN|FTS_LIB|SIZEOF_)' |
  sed -E 's/^([A-Za-z0-9_]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
