# Installation and the Debian package.
#
#   bin/greetpad-*                    links to the one program file
#   libexec/greetpad/greetpad         the program file
#   share/man/man1, man7              the manual pages, gzipped
#   share/doc/greetpad/               README, copyright, changelog, the samples in examples/
#   SYSCONFDIR/greetpad/*.TXT         the data files the login snippet runs on (conffiles)
#   SYSCONFDIR/profile.d/greetpad.sh  the login snippet, off until SYSCONFDIR/default/greetpad turns it on
#   SYSCONFDIR/default/greetpad       which program a login runs: none, one of the programs, or weekday
#
# SYSCONFDIR is /etc for the prefix /usr (the Debian package) and
# PREFIX/etc otherwise; the snippet and greetpad(7) name the places this
# build installs to.
include(GNUInstallDirs)
set(GREETPAD_PROGRAM_FILE ${CMAKE_INSTALL_FULL_LIBEXECDIR}/greetpad/greetpad)
set(GREETPAD_DATA_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/greetpad)
set(GREETPAD_DEFAULTS_FILE ${CMAKE_INSTALL_FULL_SYSCONFDIR}/default/greetpad)
set(GREETPAD_BIN_DIR_INSTALLED ${CMAKE_INSTALL_FULL_BINDIR})
set(GREETPAD_DOC_DIR ${CMAKE_INSTALL_FULL_DATAROOTDIR}/doc/greetpad)
set(staged ${PROJECT_BINARY_DIR}/staged)

install(TARGETS greetpad RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/greetpad)
# greetpad-check with no file checks the setup installed here.
list(JOIN GREETPAD_WEEKDAY_ROTATION " " rotation_text)
target_compile_definitions(greetpad PRIVATE GREETPAD_DEFAULTS_FILE="${GREETPAD_DEFAULTS_FILE}"
  GREETPAD_DATA_DIR="${GREETPAD_DATA_DIR}" GREETPAD_WEEKDAY_PROGRAMS="${rotation_text}")
file(RELATIVE_PATH program_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${GREETPAD_PROGRAM_FILE})
file(MAKE_DIRECTORY ${staged}/links)
foreach(name IN LISTS GREETPAD_COMMANDS)
  file(CREATE_LINK ${program_from_bin} ${staged}/links/greetpad-${name} SYMBOLIC)
  install(FILES ${staged}/links/greetpad-${name} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# The login snippet, made from this build's places; greetpad(7) prints the
# same text.
configure_file(packaging/greetpad.sh.in ${staged}/greetpad.sh @ONLY)
configure_file(packaging/default.in ${staged}/default-greetpad @ONLY)
file(READ ${staged}/greetpad.sh GREETPAD_SNIPPET)
string(REGEX REPLACE "\n$" "" GREETPAD_SNIPPET_ROFF "${GREETPAD_SNIPPET}")
string(REPLACE "\\" "\\e" GREETPAD_SNIPPET_ROFF "${GREETPAD_SNIPPET_ROFF}")
string(REPLACE "-" "\\-" GREETPAD_SNIPPET_ROFF "${GREETPAD_SNIPPET_ROFF}")
configure_file(man/greetpad.7.in ${staged}/man/greetpad.7 @ONLY)
# A site's revision of the package comes first in its changelog.
set(GREETPAD_SITE_CHANGES "")
if(NOT GREETPAD_PACKAGE_RELEASE STREQUAL "")
  set(GREETPAD_SITE_CHANGES "greetpad (${PROJECT_VERSION}-${GREETPAD_PACKAGE_RELEASE}) unstable; urgency=medium

  * This site's revision ${GREETPAD_PACKAGE_RELEASE} of GREETPAD ${PROJECT_VERSION}.

 -- ${GREETPAD_MAINTAINER}  Thu, 24 Dec 2026 12:00:00 +0000

")
endif()
configure_file(packaging/changelog.in ${staged}/changelog @ONLY)

find_program(GZIP gzip REQUIRED)
# The pages, with this version in their headers.
file(GLOB page_sources ${PROJECT_SOURCE_DIR}/man/*.1)
set(program_pages)
foreach(source IN LISTS page_sources)
  get_filename_component(name ${source} NAME)
  configure_file(${source} ${staged}/man/${name} @ONLY)
  list(APPEND program_pages ${staged}/man/${name})
endforeach()
set(compressed)
foreach(page IN LISTS program_pages ITEMS ${staged}/man/greetpad.7 ${staged}/changelog)
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${staged}/gz/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}/gz
    COMMAND ${GZIP} -9nc ${page} > ${staged}/gz/${name}.gz
    DEPENDS ${page} VERBATIM)
  list(APPEND compressed ${staged}/gz/${name}.gz)
endforeach()
add_custom_target(greetpad_compressed_docs ALL DEPENDS ${compressed})
foreach(page IN LISTS program_pages)
  get_filename_component(name ${page} NAME)
  install(FILES ${staged}/gz/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${staged}/gz/greetpad.7.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man7)
# With a site's revision the package is no longer the project's own, and
# Debian names its changelog changelog.Debian.
set(changelog_name changelog.gz)
if(NOT GREETPAD_PACKAGE_RELEASE STREQUAL "")
  set(changelog_name changelog.Debian.gz)
endif()
install(FILES ${staged}/gz/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/greetpad RENAME ${changelog_name})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/greetpad)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/greetpad)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME greetpad)

file(GLOB GREETPAD_SAMPLES ${PROJECT_SOURCE_DIR}/examples/*.TXT)
install(FILES ${GREETPAD_SAMPLES} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/greetpad/examples)
install(FILES ${GREETPAD_SAMPLES} DESTINATION ${GREETPAD_DATA_DIR})
# greetpad.conf with every setting commented out, as the program itself
# writes it: each setting with the value this build gives it.
add_custom_command(OUTPUT ${staged}/greetpad.conf
  COMMAND $<TARGET_FILE_DIR:greetpad>/greetpad-check --sample-conf > ${staged}/greetpad.conf
  DEPENDS greetpad VERBATIM)
add_custom_target(greetpad_sample_conf ALL DEPENDS ${staged}/greetpad.conf)
install(FILES ${staged}/greetpad.conf DESTINATION ${GREETPAD_DATA_DIR})
install(FILES ${staged}/greetpad.sh DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/profile.d)
install(FILES ${staged}/default-greetpad DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/default RENAME greetpad)

# Everything under /etc is the site's: dpkg keeps its edits across upgrades.
set(conffiles)
foreach(sample IN LISTS GREETPAD_SAMPLES)
  get_filename_component(name ${sample} NAME)
  string(APPEND conffiles "${GREETPAD_DATA_DIR}/${name}\n")
endforeach()
string(APPEND conffiles "${GREETPAD_DATA_DIR}/greetpad.conf\n")
string(APPEND conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/profile.d/greetpad.sh\n${GREETPAD_DEFAULTS_FILE}\n")
file(WRITE ${staged}/conffiles "${conffiles}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME greetpad)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(NOT GREETPAD_PACKAGE_RELEASE STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${GREETPAD_PACKAGE_RELEASE})
endif()
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GREETPAD_HOMEPAGE}")
set(CPACK_PACKAGE_CONTACT "${GREETPAD_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GREETPAD_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text of the day under a company banner at every login")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "GREETPAD is a family of small full-screen programs for a login
script. Each paints an 80x25 colour screen: a blue banner with the
company's name plate and a two-line slogan, and over it a centred window
with a text of the day: a quote, a trivia or Bible question whose answer
waits for a key, a verse, today's birthdays or events, or a fixed notice.
Then it ends at once, leaving everything on the terminal.
.
No login changes until the administrator chooses a program in
/etc/default/greetpad.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${staged}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_SET_DESTDIR ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_installed_size.cmake)
include(CPack)
