# The stage sources, listed once for every build that compiles them: the
# program's core library (CMakeLists.txt), which the tests and the
# benchmarks link, and the fuzz targets' own instrumented copy
# (fuzz/CMakeLists.txt).
#
# orka_stage_sources(<var> <root>) sets <var> to every .cpp file of the
# stage folders under <root>, without the program entry (driver/main.cpp)
# and the graph window backends (vm/graph_win_*.cpp), of which each build
# picks its own.
set(ORKA_STAGES base lex prepro cc asm vm driver)

function(orka_stage_sources out root)
  set(srcs)
  foreach(dir ${ORKA_STAGES})
    file(GLOB found CONFIGURE_DEPENDS ${root}/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/driver/main\\.cpp$")
  list(FILTER srcs EXCLUDE REGEX "/vm/graph_win_[a-z0-9]+\\.cpp$")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()
