# The space game's physics over the generated models.
target_link_libraries(bench_physics PRIVATE kreelor_core)
target_compile_definitions(bench_physics PRIVATE KREELOR_DATA="${KREELOR_DIR}")
add_dependencies(bench_physics kreelor_data)
