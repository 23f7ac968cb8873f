# The benchmarks, built on request by scripts/bench. A plain build does not need their packages.

find_package(benchmark CONFIG QUIET)
find_path(cairo_INCLUDE_DIR cairo.h PATH_SUFFIXES cairo)
if(benchmark_FOUND AND cairo_INCLUDE_DIR)
  ferrolink_import(cairo cairo.h cairo)
  ferrolink_sources(sources bench)
  add_executable(ferrolink_bench EXCLUDE_FROM_ALL ${sources})
  target_link_libraries(ferrolink_bench PRIVATE
    ferrolink_test_support benchmark::benchmark third_party::cairo third_party::mpg123)
endif()
