# The `ferrolink` program. Its commands are a library, so that tests can run them in-process.

ferrolink_sources(sources tools/cli EXCEPT "/main\\.cpp$")
add_library(ferrolink_commands STATIC ${sources})
target_link_libraries(ferrolink_commands PUBLIC ferrolink_host third_party::zlib)

add_executable(ferrolink tools/cli/main.cpp)
target_link_libraries(ferrolink PRIVATE ferrolink_commands)
add_dependencies(ferrolink ferrolink_library)
