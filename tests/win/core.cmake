# The desktop with real processes: messaging, sections, hooks and input.
add_executable(w32peer ${CMAKE_CURRENT_SOURCE_DIR}/programs/w32peer.cpp)
target_link_libraries(w32peer PRIVATE w32)
add_library(w32counthook SHARED ${CMAKE_CURRENT_SOURCE_DIR}/programs/count_hook.cpp)
target_link_libraries(w32counthook PRIVATE w32)
add_executable(w32quotaprobe ${CMAKE_CURRENT_SOURCE_DIR}/programs/quota_probe.cpp)
target_link_libraries(w32quotaprobe PRIVATE w32)
tq_add_gtest(w32_core_test SOURCES core/desktop_core_test.cpp core/bad_frames_test.cpp
             core/texts_and_quotas_test.cpp core/window_life_test.cpp
             LIBS w32testsupport w32 w32proto)
add_dependencies(w32_core_test w32desk w32peer w32counthook w32quotaprobe w32_msgbox_program demokeys)
# The test process itself waits in GetMessage while another of its threads sends to it.
tq_add_gtest(w32_queue_wake_test SOURCES core/queue_wake_test.cpp LIBS w32testsupport w32)
add_dependencies(w32_queue_wake_test w32desk)
