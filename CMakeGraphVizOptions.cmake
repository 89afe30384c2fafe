# What `cmake --graphviz=<file> <build>` draws: the engine's libraries and
# the player, without system libraries and benchmarks.
set(GRAPHVIZ_GRAPH_NAME "Kavex layers")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS ".*Benchmarks")
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
