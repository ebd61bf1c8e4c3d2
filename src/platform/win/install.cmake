# Installation of the desktop layer for building Win32 programs against an installed copy:
# libw32.so, the static w32main (main -> WinMain) and the public header, which lands in
# ${CMAKE_INSTALL_INCLUDEDIR}/tarquill/w32 so that <windows.h> is found there. The targets
# join the package's export set as Tarquill::w32, Tarquill::w32main and Tarquill::w32headers.
install(TARGETS w32headers w32 w32main EXPORT TarquillTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/include/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarquill/w32
        FILES_MATCHING PATTERN "*.h")
