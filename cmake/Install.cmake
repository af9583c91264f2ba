# Installation and the Debian package.
#
# Everything goes below the prefix at fixed relative places: the program looks
# for its show in ../share/ostravelle beside its own bin/ folder, so nothing
# absolute is built in, the prefix can be chosen at install time
# (cmake --install build --prefix DIR, DESTDIR honoured) and the tree moved.
#
#   bin/ostravelle                         the program (and ostravelle-scene)
#   share/ostravelle/                      the generated show
#   share/applications/ostravelle.desktop  the desktop entry
#   share/icons/hicolor/32x32/apps/        the program's icon as a PNG
#   share/man/man6/ostravelle.6.gz         the manual page

install(TARGETS ostravelle RUNTIME DESTINATION bin)
# The scene inspector, where the build has it.
foreach(tool ostravelle-scene ostravelle_scene)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION bin)
  endif()
endforeach()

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

# The icon: the very pixels of the window's icon, written as a PNG.
find_package(PNG REQUIRED)
add_executable(ostravelle_icon_png ${CMAKE_SOURCE_DIR}/tools/iconpng/IconPng.cpp)
target_include_directories(ostravelle_icon_png PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(ostravelle_icon_png PRIVATE PNG::PNG)
set(ICON_PNG ${CMAKE_BINARY_DIR}/packaging/ostravelle.png)
add_custom_command(
  OUTPUT ${ICON_PNG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ostravelle_icon_png ${ICON_PNG}
  DEPENDS ostravelle_icon_png ${CMAKE_SOURCE_DIR}/resources/AppIcon.h
  COMMENT "Writing the program's icon as PNG"
  VERBATIM)
# Debian keeps manual pages compressed; -n leaves no time stamp in them.
set(MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/ostravelle.6.gz)
add_custom_command(
  OUTPUT ${MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/resources/ostravelle.6 ${MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/ostravelle.6
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(install_files ALL DEPENDS ${ICON_PNG} ${MAN_PAGE})

install(FILES ${CMAKE_SOURCE_DIR}/resources/ostravelle.desktop DESTINATION share/applications)
# The icon is 32 x 32 (kAppIconWidth x kAppIconHeight in resources/AppIcon.h).
install(FILES ${ICON_PNG} DESTINATION share/icons/hicolor/32x32/apps)
install(FILES ${MAN_PAGE} DESTINATION share/man/man6)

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
set(CPACK_PACKAGE_DESCRIPTION
    "A demo: fifteen 3D scenes and image effects, choreographed to the millisecond against\n\
a drum-and-bass soundtrack. It can also render the show offline into a video or pictures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, unar")
include(CPack)
