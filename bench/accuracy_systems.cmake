# The accuracy test systems and the three-way comparison on them, for the
# accuracy benchmark and for the goal checks in the tests (which are built
# without the benchmarks too).
if(NOT TARGET accuracy_systems)
  add_library(accuracy_systems STATIC ${CMAKE_CURRENT_LIST_DIR}/accuracy_systems.cpp
    ${CMAKE_CURRENT_LIST_DIR}/solver_outcome.cpp)
  target_link_libraries(accuracy_systems PUBLIC gauss_accuracy gauss_solver)
endif()
