# Third-party libraries, each as a target `third_party::NAME`. CLI11 and JSON are headers on the
# compiler's own path and need none.

if(WIN32)
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/win32-libraries
    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${prefix})
  list(APPEND CMAKE_PREFIX_PATH /)
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  include_directories(SYSTEM ${prefix}/include)
endif()

# ferrolink_import(NAME HEADER LIBRARY)
function(ferrolink_import name header library)
  find_path(${name}_INCLUDE_DIR ${header} PATH_SUFFIXES ${name} REQUIRED)
  find_library(${name}_LIBRARY ${library} REQUIRED)
  add_library(third_party::${name} INTERFACE IMPORTED)
  target_include_directories(third_party::${name} INTERFACE ${${name}_INCLUDE_DIR})
  target_link_libraries(third_party::${name} INTERFACE ${${name}_LIBRARY})
endfunction()

ferrolink_import(mpg123 mpg123.h mpg123)
ferrolink_import(kissfft kiss_fftr.h kissfft-float)
ferrolink_import(expat expat.h expat)
ferrolink_import(zlib zlib.h z)
if(WIN32)
  target_link_libraries(third_party::mpg123 INTERFACE shlwapi)
  target_compile_definitions(third_party::expat INTERFACE XML_STATIC)
endif()

# stb_image comes as a header that holds its own implementation, which is compiled once, here.
find_path(stb_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
file(CONFIGURE OUTPUT stb_image.cpp CONTENT "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n")
add_library(stb_image STATIC EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/stb_image.cpp)
target_include_directories(stb_image SYSTEM PUBLIC ${stb_INCLUDE_DIR})
target_compile_options(stb_image PRIVATE -w -fno-sanitize=undefined)
add_library(third_party::stb_image ALIAS stb_image)
