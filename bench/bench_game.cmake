# The space game's whole frame over its generated data.
target_link_libraries(bench_game PRIVATE kreelor_core)
target_compile_definitions(bench_game PRIVATE KREELOR_DATA="${KREELOR_DIR}")
add_dependencies(bench_game kreelor_data)
