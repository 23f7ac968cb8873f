# Each fuzz/NAME_fuzzer.cpp is a program fuzz_NAME. The folder's other sources are shared by all.

ferrolink_sources(sources fuzz EXCEPT "_fuzzer\\.cpp$")
add_library(ferrolink_fuzz_harness OBJECT ${sources})
target_link_libraries(ferrolink_fuzz_harness PUBLIC ferrolink_test_support)

file(GLOB fuzzers CONFIGURE_DEPENDS fuzz/*_fuzzer.cpp)
foreach(source IN LISTS fuzzers)
  string(REGEX REPLACE ".*/(.*)_fuzzer\\.cpp" "fuzz_\\1" name ${source})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ferrolink_fuzz_harness)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endforeach()
