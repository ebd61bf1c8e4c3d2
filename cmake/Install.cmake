# Installation: the library, its headers, the data files, a CMake package and a pkg-config
# file, so a test engineer's project builds against an installed copy in three lines.
include(CMakePackageConfigHelpers)

install(TARGETS tqmaster EXPORT TarquillTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES include/tqmaster.h include/tqcompat.h include/tqconfig.h include/keys.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarquill)

install(EXPORT TarquillTargets NAMESPACE Tarquill::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tarquill)
configure_package_config_file(cmake/TarquillConfig.cmake.in
    ${PROJECT_BINARY_DIR}/TarquillConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tarquill)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TarquillConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TarquillConfig.cmake
              ${PROJECT_BINARY_DIR}/TarquillConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tarquill)

configure_file(cmake/tarquill.pc.in ${PROJECT_BINARY_DIR}/tarquill.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tarquill.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
install(TARGETS tqdird RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ttyagent ttyagent-run RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tqsnap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop layer: the server, its client library, w32main and the public header.
install(TARGETS w32desk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
include(${PROJECT_SOURCE_DIR}/src/platform/win/install.cmake)

# The installed shared libraries stand side by side in the library folder: each finds the
# others it needs (libwyndrack.so needs libw32.so) in its own folder, wherever that is.
set_target_properties(tqmaster w32 wyndrack PROPERTIES INSTALL_RPATH "$ORIGIN")
