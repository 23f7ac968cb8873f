# The host: Cinevoxel.lvs. It exports its whole C++ interface, for the programs, beside the C entries that
# the library binds to.

ferrolink_sources(sources host)
add_library(ferrolink_host SHARED ${sources})
target_compile_options(ferrolink_host PRIVATE ${FERROLINK_HOT_OPTIONS})
target_link_libraries(ferrolink_host
  PUBLIC ferrolink_headers
  PRIVATE third_party::zlib third_party::expat ${CMAKE_DL_LIBS})
set_target_properties(ferrolink_host PROPERTIES PREFIX "" OUTPUT_NAME Cinevoxel SUFFIX .lvs)
if(WIN32)
  target_link_options(ferrolink_host PRIVATE LINKER:--export-all-symbols,--exclude-libs,ALL)
else()
  # Calls within the host bind directly.
  target_compile_options(ferrolink_host PRIVATE -fno-semantic-interposition)
  target_link_options(ferrolink_host PRIVATE LINKER:-Bsymbolic-functions)
endif()
