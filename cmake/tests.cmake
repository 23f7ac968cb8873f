# The test programs.

find_package(GTest CONFIG REQUIRED)

# One program holds the whole suite. The fork builder's compiler is in it too, for its tests: the build
# itself runs a builder made for this machine.
ferrolink_sources(sources tests EXCEPT "^tests/(support|binding)/")
ferrolink_sources(fork_sources tools/fork EXCEPT "/main\\.cpp$")
add_executable(ferrolink_tests ${sources} ${fork_sources})
target_link_libraries(ferrolink_tests PRIVATE
  ferrolink_test_support ferrolink_commands GTest::gmock)

# How the library finds the host can only be seen by a program that has neither linked in.
ferrolink_sources(sources tests/binding)
add_executable(ferrolink_binding_tests
  ${sources} tests/support/temporary_folder.cpp $<$<PLATFORM_ID:Windows>:tests/quiet_debugger_win32.cpp>)
target_link_libraries(ferrolink_binding_tests PRIVATE ferrolink_headers GTest::gmock ${CMAKE_DL_LIBS})
add_dependencies(ferrolink_binding_tests ferrolink_library ferrolink_host)
