# The space game's renderer and fillers, with the generated models and textures.
target_link_libraries(bench_render PRIVATE kreelor_core)
target_compile_definitions(bench_render PRIVATE KREELOR_DATA="${KREELOR_DIR}")
add_dependencies(bench_render kreelor_data)
