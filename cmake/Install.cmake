# SPDX-License-Identifier: MIT
# Installation and the Debian package.
#
# Everything goes below the prefix at fixed relative places: the program looks
# for its show in ../share/ostravelle beside its own bin/ folder, so nothing
# absolute is built in, the prefix can be chosen at install time
# (cmake --install build --prefix DIR, DESTDIR honoured) and the tree moved.
#
#   bin/ostravelle, bin/ostravelle-scene         the program and the scene inspector
#   bin/ostravelle-capture-parallel              split capture (scripts/capture-parallel.sh)
#   share/ostravelle/                            the generated show
#   share/applications/<app id>.desktop          the desktop entry
#   share/metainfo/<app id>.metainfo.xml         the AppStream metadata
#   share/icons/hicolor/<n>x<n>/apps/ostravelle.png  the icon, 16 to 256 pixels
#   share/icons/hicolor/scalable/apps/ostravelle.svg the same drawing as SVG
#   share/man/man1/ostravelle.1.gz               the manual pages
#   share/man/man1/ostravelle-scene.1.gz
#   share/man/man1/ostravelle-capture-parallel.1.gz
#   share/doc/ostravelle/copyright               the licences (Debian's format)
#   share/doc/ostravelle/changelog.gz            the release history

# The desktop id: AppStream wants a reverse domain name, and the project's
# only domain is the one of its maintainers' address. The window's X11 class
# and Wayland app id stay "ostravelle" (the platform layer sets them), which
# the entry's StartupWMClass ties to it.
set(OSTRAVELLE_APP_ID "invalid.ostravelle.ostravelle")
set(PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS ostravelle ostravelle-scene RUNTIME DESTINATION bin)
# Split capture: the script as it is, under a name that says whose it is. It
# finds the program on the PATH, beside itself in bin/.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/capture-parallel.sh DESTINATION bin
        RENAME ostravelle-capture-parallel)
# A stripped install (cpack, cmake --install --strip) also drops the
# compiler's version notes, as Debian's own packages do.
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "no objcopy found (package binutils)")
endif()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ostravelle ostravelle-scene)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program}\"
                      RESULT_VARIABLE ostravelle_objcopy_result)
      if(NOT ostravelle_objcopy_result EQUAL 0)
        message(FATAL_ERROR \"objcopy failed on bin/\${program}\")
      endif()
    endforeach()
  endif()")

# cmake --install builds nothing of its own accord: bring the data set up to
# date first (nothing happens when it is), so that an install never ships a
# missing or stale show.
install(CODE "
  execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target data
                  RESULT_VARIABLE ostravelle_data_result)
  if(NOT ostravelle_data_result EQUAL 0)
    message(FATAL_ERROR \"building the data set in ${CMAKE_BINARY_DIR}/data failed\")
  endif()")
# Only the show's own files: screenshots taken while playing from build/ stay.
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION share/ostravelle
        FILES_MATCHING PATTERN "*.mp3" PATTERN "*.g3d" PATTERN "*.t3d" PATTERN "*.rar" PATTERN "*.jpg"
        PATTERN "shots" EXCLUDE)

# The icon at every size a desktop asks for, and scalable, from the one Cairo
# drawing that also gives the window its icon (resources/AppIcon.h).
pkg_check_modules(ICON_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-png cairo-svg)
add_executable(ostravelle_icon_png ${CMAKE_SOURCE_DIR}/tools/iconpng/IconPng.cpp
                                   ${CMAKE_SOURCE_DIR}/tools/iconpng/AppIconDraw.cpp)
target_link_libraries(ostravelle_icon_png PRIVATE PkgConfig::ICON_CAIRO)
set(ICON_DIR ${PACKAGING_DIR}/icons)
set(ICON_FILES ${ICON_DIR}/scalable/apps/ostravelle.svg)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND ICON_FILES ${ICON_DIR}/${size}x${size}/apps/ostravelle.png)
endforeach()
add_custom_command(
  OUTPUT ${ICON_FILES}
  COMMAND ostravelle_icon_png ${ICON_DIR}
  DEPENDS ostravelle_icon_png
  COMMENT "Drawing the program's icons"
  VERBATIM)

# Debian keeps manual pages and change logs compressed; -n leaves no time
# stamp in them. The manual pages get the version filled in first.
set(GZIPPED)
foreach(page ostravelle.1 ostravelle-scene.1 ostravelle-capture-parallel.1)
  configure_file(${CMAKE_SOURCE_DIR}/resources/${page} ${PACKAGING_DIR}/${page} @ONLY)
endforeach()
foreach(pair "${PACKAGING_DIR}/ostravelle.1;ostravelle.1.gz"
             "${PACKAGING_DIR}/ostravelle-scene.1;ostravelle-scene.1.gz"
             "${PACKAGING_DIR}/ostravelle-capture-parallel.1;ostravelle-capture-parallel.1.gz"
             "${CMAKE_SOURCE_DIR}/debian/changelog;changelog.gz")
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(
    OUTPUT ${PACKAGING_DIR}/${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGING_DIR}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${PACKAGING_DIR}/${target}
    DEPENDS ${source}
    COMMENT "Compressing ${target}"
    VERBATIM)
  list(APPEND GZIPPED ${PACKAGING_DIR}/${target})
endforeach()
add_custom_target(install_files ALL DEPENDS ${ICON_FILES} ${GZIPPED})

# The release at the top of the change log is the project's version (read in
# CMakeLists.txt), and its date is the release date in the AppStream metadata.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog CHANGELOG_SIGNED REGEX "^ -- " LIMIT_COUNT 1)
if(NOT CHANGELOG_SIGNED MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog: no date in the first entry's sign-off line")
endif()
set(RELEASE_DAY ${CMAKE_MATCH_1})
set(RELEASE_YEAR ${CMAKE_MATCH_3})
set(MONTH_NAMES Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND MONTH_NAMES ${CMAKE_MATCH_2} RELEASE_MONTH)
math(EXPR RELEASE_MONTH "${RELEASE_MONTH} + 1")
if(RELEASE_MONTH LESS 10)
  set(RELEASE_MONTH 0${RELEASE_MONTH})
endif()
if(RELEASE_DAY LESS 10)
  set(RELEASE_DAY 0${RELEASE_DAY})
endif()
set(OSTRAVELLE_RELEASE_DATE ${RELEASE_YEAR}-${RELEASE_MONTH}-${RELEASE_DAY})
configure_file(${CMAKE_SOURCE_DIR}/resources/ostravelle.metainfo.xml.in
               ${PACKAGING_DIR}/${OSTRAVELLE_APP_ID}.metainfo.xml @ONLY)

install(FILES ${CMAKE_SOURCE_DIR}/resources/ostravelle.desktop DESTINATION share/applications
        RENAME ${OSTRAVELLE_APP_ID}.desktop)
install(FILES ${PACKAGING_DIR}/${OSTRAVELLE_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${ICON_DIR}/ DESTINATION share/icons/hicolor)
install(FILES ${PACKAGING_DIR}/ostravelle.1.gz ${PACKAGING_DIR}/ostravelle-scene.1.gz
              ${PACKAGING_DIR}/ostravelle-capture-parallel.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${PACKAGING_DIR}/changelog.gz
        DESTINATION share/doc/ostravelle)

if(BUILD_TESTING)
  # The window's icon (resources/AppIcon.h, kept in the tree so that the
  # program needs no Cairo) is what the drawing gives today.
  add_test(NAME icon_header_current
           COMMAND sh -c "\"$0\" --header \"$1\" && cmp \"$1\" \"$2\""
                   $<TARGET_FILE:ostravelle_icon_png> ${PACKAGING_DIR}/AppIcon.h.now
                   ${CMAKE_SOURCE_DIR}/resources/AppIcon.h)
  set_tests_properties(icon_header_current PROPERTIES LABELS unit)
endif()

# cpack -G DEB in the build folder. The libraries come from dpkg-shlibdeps
# (package dpkg-dev). ffmpeg and unar are only Recommends: the show plays
# without either; ffmpeg only encodes video captures and unar only unpacks
# scene archives, which the generated show has none of, and ffmpeg alone
# would pull in a large tree of codecs for people who just want to watch.
set(OSTRAVELLE_MAINTAINER "Ostravelle maintainers <maintainers@ostravelle.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostravelle)
set(CPACK_PACKAGE_VENDOR "Ostravelle")
set(CPACK_PACKAGE_CONTACT "${OSTRAVELLE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time OpenGL demo: fifteen 3D scenes timed to a soundtrack")
# Wrapped under 80 columns: the package tools show it as it is.
set(CPACK_PACKAGE_DESCRIPTION
    "A demo: fifteen 3D scenes and image effects, choreographed to the\n\
millisecond against a drum-and-bass soundtrack. It can also render the show\n\
offline into a video or pictures at any size, and time how fast the machine\n\
draws it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A demo is a graphics show, not a game: its programs live in /usr/bin.
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens EGL (and Mesa's software renderer) at run time for offline runs,
# where dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libegl-mesa0, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, unar")
# Split capture runs its segments with GNU parallel, and rsync and ssh reach
# other machines.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "parallel, rsync, openssh-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
