# Tests of the standard controls and MessageBox, on a private desktop per test process.
set(W32_CONTROLS_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/controls)

# Shows one message box and exits with the answer, for the cross-process cases.
add_executable(w32_msgbox_program ${W32_CONTROLS_TESTS}/message_box_program.cpp)
target_link_libraries(w32_msgbox_program PRIVATE w32)

tq_add_gtest(w32_controls_test
    SOURCES ${W32_CONTROLS_TESTS}/control_host.cpp ${W32_CONTROLS_TESTS}/button_test.cpp
            ${W32_CONTROLS_TESTS}/edit_test.cpp ${W32_CONTROLS_TESTS}/message_box_test.cpp
    LIBS w32testsupport)
add_dependencies(w32_controls_test w32_msgbox_program)
