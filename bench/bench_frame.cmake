# The egg game's frame step: the real main form, headless, with the test fixtures' play world.
target_link_libraries(bench_frame PRIVATE zubroll_test_support)
