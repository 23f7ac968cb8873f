# Compiles the optional Indeo Video 3 tables into the library. See docs/indeo3-tables.md.

set(FERROLINK_INDEO3_TABLES "" CACHE FILEPATH "The Indeo Video 3 codebooks and requantisation tables")
if(FERROLINK_INDEO3_TABLES)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FERROLINK_INDEO3_TABLES})
  file(READ ${FERROLINK_INDEO3_TABLES} bytes HEX)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${bytes}")
  set(initialiser ${PROJECT_BINARY_DIR}/indeo3_tables.inc)
  file(CONFIGURE OUTPUT ${initialiser} CONTENT "${bytes}\n")
  set_source_files_properties(src/codecs/video/indeo3/tables.cpp PROPERTIES
    COMPILE_DEFINITIONS FERROLINK_INDEO3_TABLE_BYTES="${initialiser}")
endif()
