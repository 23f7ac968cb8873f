# ferrolink_sources(VARIABLE FOLDER [EXCEPT REGEX])
# Finds the C++ sources under FOLDER, so that adding a file never means editing the build. A file named
# *_win32.cpp or *_posix.cpp belongs to that system alone. Paths are relative to the repository.
function(ferrolink_sources variable folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" EXCEPT "")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${folder}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  if(arg_EXCEPT)
    list(FILTER sources EXCLUDE REGEX ${arg_EXCEPT})
  endif()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# The include roots of everything but the library, which sees src/ alone.
add_library(ferrolink_headers INTERFACE)
target_include_directories(ferrolink_headers INTERFACE src .)
