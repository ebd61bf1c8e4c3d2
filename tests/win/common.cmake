# Pure functions shared by the desktop server and the client library.
tq_add_gtest(w32_common_test
    SOURCES common/metrics_test.cpp common/nc_geometry_test.cpp common/keyboard_test.cpp
    LIBS w32common)
