# The graph window backend, chosen at build time: exactly one of the
# vm/graph_win_*.cpp files is compiled, since each defines GraphWin_start and
# GraphWin_repaint. ORKA_GRAPH picks one by name; "auto" takes the platform's
# own window system when it is there (Win32 on Windows, X11 where libX11 is
# installed) and the headless backend (pixels in memory, no window) otherwise.
set(ORKA_GRAPH auto CACHE STRING "Graph window backend: auto, x11, win32 or headless")
set_property(CACHE ORKA_GRAPH PROPERTY STRINGS auto x11 win32 headless)

set(ORKA_GRAPH_BACKEND ${ORKA_GRAPH})
if(ORKA_GRAPH_BACKEND STREQUAL "auto")
  if(WIN32 AND EXISTS ${CMAKE_SOURCE_DIR}/vm/graph_win_win32.cpp)
    set(ORKA_GRAPH_BACKEND win32)
  elseif(NOT WIN32 AND EXISTS ${CMAKE_SOURCE_DIR}/vm/graph_win_x11.cpp)
    find_package(X11)
    find_package(Threads)
    if(X11_FOUND AND Threads_FOUND)
      set(ORKA_GRAPH_BACKEND x11)
    endif()
  endif()
  if(ORKA_GRAPH_BACKEND STREQUAL "auto")
    set(ORKA_GRAPH_BACKEND headless)
  endif()
endif()

set(ORKA_GRAPH_SOURCE ${CMAKE_SOURCE_DIR}/vm/graph_win_${ORKA_GRAPH_BACKEND}.cpp)
if(EXISTS ${ORKA_GRAPH_SOURCE})
  target_sources(orka_core PRIVATE ${ORKA_GRAPH_SOURCE})
elseif(NOT ORKA_GRAPH_BACKEND STREQUAL "headless")
  message(FATAL_ERROR "ORKA_GRAPH=${ORKA_GRAPH}: there is no ${ORKA_GRAPH_SOURCE}")
endif()

if(ORKA_GRAPH_BACKEND STREQUAL "x11")
  find_package(X11 REQUIRED)
  find_package(Threads REQUIRED)
  target_link_libraries(orka_core PUBLIC X11::X11 Threads::Threads)
elseif(ORKA_GRAPH_BACKEND STREQUAL "win32")
  target_link_libraries(orka_core PUBLIC user32 gdi32)
endif()
# Tests that need a real window server look at this to know what they test.
string(TOUPPER ${ORKA_GRAPH_BACKEND} ORKA_GRAPH_UPPER)
target_compile_definitions(orka_core PUBLIC ORKA_GRAPH_${ORKA_GRAPH_UPPER}=1)
message(STATUS "orka graph window backend: ${ORKA_GRAPH_BACKEND}")
