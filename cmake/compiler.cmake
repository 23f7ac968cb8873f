# Language, warnings and code generation for every target.

option(FERROLINK_SANITIZE "Build with ASan and UBSan, errors fatal" OFF)
option(FERROLINK_FUZZ "Build the fuzz targets in place of the tests and the command line" OFF)
option(FERROLINK_COVERAGE "Count the lines that run, for llvm-cov" OFF)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

set(FERROLINK_WARNINGS -Wall -Wextra -Wshadow -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  # GCC 12 sees overlapping copies in plain std::string concatenation (its bug 105329).
  list(APPEND FERROLINK_WARNINGS -Wno-restrict)
endif()

add_compile_options(
  ${FERROLINK_WARNINGS}
  -fno-strict-aliasing # Handles are read through differently typed pointers.
  -ffp-contract=off # Every build computes the same samples.
)

# FERROLINK_HOT_OPTIONS go to the code whose speed matters: the library and the host.
if(FERROLINK_SANITIZE)
  set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize=vptr)
  add_compile_options(-O1 -g1 -fno-omit-frame-pointer ${sanitizers} -fno-sanitize-recover=all)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(${sanitizers})
  add_link_options($<$<CXX_COMPILER_ID:GNU>:-fuse-ld=gold>) # Much quicker on instrumented code.
elseif(WIN32)
  add_compile_options(-O1 -Wa,-mbig-obj)
  set(FERROLINK_HOT_OPTIONS -O3)
else()
  add_compile_options(-O2 -g1)
  set(FERROLINK_HOT_OPTIONS -O3)
endif()

if(FERROLINK_COVERAGE)
  add_compile_options(-fprofile-instr-generate -fcoverage-mapping)
  add_link_options(-fprofile-instr-generate)
elseif(FERROLINK_FUZZ)
  # The function check wants type information, which the library is built without.
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
endif()

# Paths are hashed relative to the checkout, so that all checkouts on a machine share their results.
# Coverage maps need their own checkout's paths.
find_program(CCACHE ccache)
if(CCACHE AND NOT FERROLINK_COVERAGE)
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
endif()
