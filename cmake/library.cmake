# The product: CinevoxelFerrolink.lvx, a shared library with its resource fork and trailer appended.

ferrolink_sources(sources src)
add_library(ferrolink_objects OBJECT ${sources})
target_include_directories(ferrolink_objects PUBLIC src)
target_compile_options(ferrolink_objects PRIVATE -fno-exceptions -fno-rtti ${FERROLINK_HOT_OPTIONS})
target_link_libraries(ferrolink_objects PUBLIC third_party::mpg123 third_party::kissfft ${CMAKE_DL_LIBS})
set_target_properties(ferrolink_objects PROPERTIES
  POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# The image is the library before it has its fork.
add_library(ferrolink_image MODULE)
target_link_libraries(ferrolink_image PRIVATE ferrolink_objects)
set_target_properties(ferrolink_image PROPERTIES
  PREFIX "" OUTPUT_NAME CinevoxelFerrolink SUFFIX .lvx LIBRARY_OUTPUT_DIRECTORY image)
if(WIN32)
  target_link_options(ferrolink_image PRIVATE LINKER:--exclude-all-symbols,--kill-at)
else()
  set(exports ${CMAKE_CURRENT_LIST_DIR}/exports.map)
  target_link_options(ferrolink_image PRIVATE LINKER:--version-script=${exports})
  set_target_properties(ferrolink_image PROPERTIES LINK_DEPENDS ${exports})
  # Clang's sanitizers leave their runtime for the program to supply.
  if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
    target_link_options(ferrolink_image PRIVATE LINKER:--no-undefined)
  endif()
endif()

# The fork builder runs during the build, so it is made for this machine, whatever the preset is for.
find_program(BUILD_MACHINE_CXX g++ REQUIRED)
set(fork_builder ${PROJECT_BINARY_DIR}/fork/fork-builder)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/fork)
ferrolink_sources(sources tools/fork)
set(objects)
foreach(source IN LISTS sources)
  cmake_path(GET source STEM name)
  add_custom_command(
    OUTPUT fork/${name}.o
    COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} ${BUILD_MACHINE_CXX} -std=c++20 -O1 ${FERROLINK_WARNINGS}
            -I${PROJECT_SOURCE_DIR} -MD -MF fork/${name}.d -c ${PROJECT_SOURCE_DIR}/${source} -o fork/${name}.o
    DEPENDS ${source}
    DEPFILE fork/${name}.d
    VERBATIM)
  list(APPEND objects ${PROJECT_BINARY_DIR}/fork/${name}.o)
endforeach()
add_custom_command(
  OUTPUT ${fork_builder}
  COMMAND ${BUILD_MACHINE_CXX} ${objects} -lz -o ${fork_builder}
  DEPENDS ${objects}
  VERBATIM)

file(GLOB resources CONFIGURE_DEPENDS src/resources/*.rsrc)
set(library ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/CinevoxelFerrolink.lvx)
add_custom_command(
  OUTPUT ${library}
  COMMAND ${fork_builder} $<TARGET_FILE:ferrolink_image> ${library} ${resources}
  DEPENDS ${fork_builder} ferrolink_image ${resources}
  COMMENT "Appending the resource fork"
  VERBATIM)
add_custom_target(ferrolink_library ALL DEPENDS ${library})
