# The desktop's pixels: pure parts (DIBs, clipping, fonts, text layout, PNG, composition)
# and captures of the demonstration applications on private desktops.
tq_add_gtest(w32_pixel_parts_test
    SOURCES pixels/dib_format_test.cpp pixels/pixel_parts_test.cpp
    LIBS w32common w32server tqtestsupport)

tq_add_gtest(w32_capture_test
    SOURCES pixels/screen_capture.cpp pixels/capture_test.cpp
    LIBS w32testsupport w32common)
target_include_directories(w32_capture_test PRIVATE ${PROJECT_SOURCE_DIR}/examples/apps ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(w32_capture_test PRIVATE
    TQ_PIXELS_REFERENCE_DIR="${PROJECT_SOURCE_DIR}/tests/data/win/pixels")
foreach(program demoform demoframes demokeys demodelay w32desk w32ctl)
    if(TARGET ${program})
        add_dependencies(w32_capture_test ${program})
    endif()
endforeach()
