# Fails unless every document that states the version states VERSION, the one of project():
# the manual page's title line, debian/changelog's newest released entry, NEWS.md's newest
# numbered heading and the README.
#   cmake -DVERSION=1.3.0 -DSOURCE_DIR=. -P cmake/check-version.cmake

# Each document, and a regular expression whose first group is the version it states.
set(documents
  "inc_vett.1"       "^\\.TH [^\n]*\"inc_vett ([^\"]+)\""
  "debian/changelog" "^inc-vett \\(([^)]+)\\)"
  "NEWS.md"          "\n## ([0-9][^ \n]*)"
  "README.md"        "This is version ([0-9][^ \n]*[0-9])")

set(failed "")
list(LENGTH documents n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET documents ${i} file)
  list(GET documents ${j} pattern)
  file(READ "${SOURCE_DIR}/${file}" text)
  # A changelog entry still UNRELEASED gathers the next release's changes, as NEWS.md's
  # "Unreleased" heading does: the version stated is the released one's, in the entry below.
  if(file STREQUAL "debian/changelog" AND text MATCHES "^[^\n]* UNRELEASED;")
    string(FIND "${text}" "\ninc-vett (" below)
    math(EXPR below "${below} + 1")
    string(SUBSTRING "${text}" ${below} -1 text)
  endif()
  if(NOT text MATCHES "${pattern}")
    string(APPEND failed "${file}: no version found\n")
  elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    string(APPEND failed "${file}: version ${CMAKE_MATCH_1}, but project() says ${VERSION}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
message(STATUS "every document states version ${VERSION}")
