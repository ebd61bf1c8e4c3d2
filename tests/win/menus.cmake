# Tests of menus, resources and the dialog manager, on a private desktop per test process.
set(W32_MENUS_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/menus)

# An application with a menu bar three pop-ups deep, and a hook that records WM_MENUSELECT.
add_executable(w32_menu_app ${W32_MENUS_TESTS}/menu_app.cpp)
target_link_libraries(w32_menu_app PRIVATE w32)
add_library(w32menuselecthook SHARED ${W32_MENUS_TESTS}/menu_select_hook.cpp)
target_link_libraries(w32menuselecthook PRIVATE w32)

tq_add_gtest(w32_menus_test SOURCES ${W32_MENUS_TESTS}/menu_test.cpp LIBS w32testsupport w32)
tq_add_gtest(w32_dialogs_test SOURCES ${W32_MENUS_TESTS}/dialog_test.cpp LIBS w32testsupport w32)
add_dependencies(w32_menus_test w32desk w32_menu_app w32menuselecthook)
add_dependencies(w32_dialogs_test w32desk)

# The demonstration form's menus and dialogs.
tq_add_gtest(w32_demoform_menus_test SOURCES ${W32_MENUS_TESTS}/demoform_menus_test.cpp LIBS w32testsupport w32)
target_include_directories(w32_demoform_menus_test PRIVATE ${PROJECT_SOURCE_DIR}/examples/apps)
add_dependencies(w32_demoform_menus_test w32desk demoform)

# Menus and message boxes against reference images.
tq_add_gtest(w32_menu_pixels_test
    SOURCES ${W32_MENUS_TESTS}/menu_pixels_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/pixels/screen_capture.cpp
    LIBS w32testsupport w32common)
target_include_directories(w32_menu_pixels_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(w32_menu_pixels_test PRIVATE
    TQ_PIXELS_REFERENCE_DIR="${PROJECT_SOURCE_DIR}/tests/data/win/pixels")
add_dependencies(w32_menu_pixels_test w32desk w32ctl w32_menu_app)
