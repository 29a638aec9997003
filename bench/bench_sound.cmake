# The space game's sound units over the generated sound library in its working folder.
target_link_libraries(bench_sound PRIVATE kreelor_core)
target_compile_definitions(bench_sound PRIVATE KREELOR_DATA="${KREELOR_DIR}")
add_dependencies(bench_sound kreelor_data)
