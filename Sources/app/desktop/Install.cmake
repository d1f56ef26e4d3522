# cmake --install: the program and its libraries, and what an XDG desktop needs to list it in
# its menus and to give it the files the user opens with it. Every resource is compiled into
# the program.
if(ORVEL_BUILD_APP)
  include(GNUInstallDirs)
  file(RELATIVE_PATH _libFromBin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  install(TARGETS Quillframe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(ORVEL_SHARED_LIBRARIES)
    orvel_all_libraries(_installedLibs)
    install(TARGETS ${_installedLibs} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quillframe)
    set_target_properties(Quillframe PROPERTIES INSTALL_RPATH "$ORIGIN/${_libFromBin}/quillframe")
  endif()
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/quillframe.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/quillframe.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
