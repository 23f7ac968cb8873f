# Third-party libraries, each as a target `third_party::NAME`. CLI11 and JSON are headers on the
# compiler's own path and need none.

function(ferrolink_import name header)
  find_path(${name}_INCLUDE_DIR ${header} PATH_SUFFIXES ${name} REQUIRED)
  find_library(${name}_LIBRARY NAMES ${ARGN} REQUIRED)
  add_library(third_party::${name} INTERFACE IMPORTED)
  target_include_directories(third_party::${name} INTERFACE ${${name}_INCLUDE_DIR})
  target_link_libraries(third_party::${name} INTERFACE ${${name}_LIBRARY})
endfunction()

ferrolink_import(mpg123 mpg123.h mpg123)
ferrolink_import(kissfft kiss_fftr.h kissfft-float)
ferrolink_import(expat expat.h expat)
ferrolink_import(zlib zlib.h z)

# stb comes as headers that hold their own implementation, which is compiled once, here.
find_path(stb_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
foreach(name stb_image stb_image_write)
  string(TOUPPER ${name} macro)
  file(CONFIGURE OUTPUT ${name}.cpp CONTENT "#define ${macro}_IMPLEMENTATION\n#include <${name}.h>\n")
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/${name}.cpp)
  target_include_directories(${name} SYSTEM PUBLIC ${stb_INCLUDE_DIR})
  target_compile_options(${name} PRIVATE -w -fno-sanitize=undefined)
  add_library(third_party::${name} ALIAS ${name})
endforeach()
