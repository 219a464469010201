# Run after every target exists (see Install.cmake for the layout).
set_target_properties(tarvel PROPERTIES
  INSTALL_RPATH "$ORIGIN/${TARVEL_LIBS_FROM_PROGRAM}")
set_target_properties(QNmDalvo PROPERTIES
  INSTALL_RPATH "$ORIGIN/${TARVEL_LIBS_FROM_MODULE}")
set_target_properties(${TARVEL_HOST_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS tarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${TARVEL_HOST_LIBRARIES} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        NAMELINK_SKIP)
install(TARGETS QNmDalvo LIBRARY DESTINATION ${TARVEL_MODULE_DIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvel-interfaz-contable)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Interfaz contable de nómina: el módulo QNmDalvo y su programa anfitrión tarvel")
set(CPACK_PACKAGE_CONTACT "Equipo de nómina <nomina@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The Spanish of Qt's own dialogs comes from the translations package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, libqt6sql6-sqlite, libqt6sql6-psql")
include(CPack)
