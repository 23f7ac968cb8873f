# The library's code as an archive, from which kernels are called directly.
add_library(ferrolink_archive STATIC)
target_link_libraries(ferrolink_archive PUBLIC ferrolink_objects)

# Builders and fixtures that tests, fuzz targets and benchmarks share. They do not use GoogleTest.
ferrolink_sources(sources tests/support)
add_library(ferrolink_test_support STATIC ${sources})
target_link_libraries(ferrolink_test_support PUBLIC
  ferrolink_host ferrolink_archive third_party::zlib third_party::stb_image)
target_compile_definitions(ferrolink_test_support PUBLIC FERROLINK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(ferrolink_test_support ferrolink_library)
