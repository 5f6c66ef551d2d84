# The program on Windows: a GUI-subsystem executable carrying its icon, its
# version block and its manifest, compiled by windres. The icon is made from
# the same PNGs the window uses.
find_program(ICOTOOL icotool REQUIRED)
set(_icons ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons)
set(QUORVEL_ICO ${CMAKE_CURRENT_BINARY_DIR}/quorvel.ico)
add_custom_command(OUTPUT ${QUORVEL_ICO}
  COMMAND ${ICOTOOL} -c -o ${QUORVEL_ICO}
          ${_icons}/quorvel-16.png ${_icons}/quorvel-32.png ${_icons}/quorvel-48.png ${_icons}/quorvel-128.png
  DEPENDS ${_icons}/quorvel-16.png ${_icons}/quorvel-32.png ${_icons}/quorvel-48.png ${_icons}/quorvel-128.png
  VERBATIM)
set(QUORVEL_MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/resources/windows/quorvel.manifest)
configure_file(resources/windows/quorvel.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc @ONLY)
target_sources(quorvel PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc PROPERTIES
  OBJECT_DEPENDS "${QUORVEL_ICO};${QUORVEL_MANIFEST}")
set_target_properties(quorvel PROPERTIES WIN32_EXECUTABLE ON)
install(TARGETS quorvel RUNTIME DESTINATION .)
