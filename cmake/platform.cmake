# The graph window backend: headless (pixels in memory) unless a platform
# backend is available.
if(EXISTS ${CMAKE_SOURCE_DIR}/vm/graph_win_headless.cpp)
  target_sources(orka_core PRIVATE ${CMAKE_SOURCE_DIR}/vm/graph_win_headless.cpp)
endif()
