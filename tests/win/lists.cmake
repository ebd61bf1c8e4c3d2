# List boxes, combo boxes, scroll bars, the clipboard and timers: their pure parts, and the
# demonstration form driven from the test process on a private desktop.
set(W32_LISTS_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/lists)

tq_add_gtest(w32_lists_parts_test
    SOURCES ${W32_LISTS_TESTS}/scroll_geometry_test.cpp ${W32_LISTS_TESTS}/listbox_items_test.cpp
            ${W32_LISTS_TESTS}/edit_lines_test.cpp
            ${PROJECT_SOURCE_DIR}/src/platform/win/controls/listbox_items.cpp
            ${PROJECT_SOURCE_DIR}/src/platform/win/controls/edit_lines.cpp
    LIBS w32common w32)

tq_add_gtest(w32_lists_test
    SOURCES ${W32_LISTS_TESTS}/form_host.cpp ${W32_LISTS_TESTS}/form_lists_test.cpp
            ${W32_LISTS_TESTS}/form_combos_test.cpp ${W32_LISTS_TESTS}/form_scroll_test.cpp
            ${W32_LISTS_TESTS}/form_edit_test.cpp ${W32_LISTS_TESTS}/list_pictures_test.cpp
            ${W32_LISTS_TESTS}/clipboard_test.cpp ${W32_LISTS_TESTS}/timer_test.cpp
            ${W32_LISTS_TESTS}/owner_sort_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/pixels/screen_capture.cpp
    LIBS w32testsupport w32common)
target_include_directories(w32_lists_test PRIVATE ${PROJECT_SOURCE_DIR}/examples/apps ${CMAKE_CURRENT_SOURCE_DIR}/pixels)
target_compile_definitions(w32_lists_test PRIVATE
    TQ_PIXELS_REFERENCE_DIR="${PROJECT_SOURCE_DIR}/tests/data/win/pixels")
# timer_test starts w32peer.
foreach(program demoform w32desk w32ctl w32peer)
    if(TARGET ${program})
        add_dependencies(w32_lists_test ${program})
    endif()
endforeach()
