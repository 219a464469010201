# Run once every target exists (the layout is in Install.cmake).
set(host_libraries platform_rtl platform_db platform_vcl host_variables host_forms
    host_components host_appserver)
set_target_properties(tarvel PROPERTIES INSTALL_RPATH "$ORIGIN/${TARVEL_MODULE_FROM_PROGRAM}")
set_target_properties(QNmDalvo ${host_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS tarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS QNmDalvo ${host_libraries} LIBRARY DESTINATION ${TARVEL_MODULE_DIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TARVEL_PACKAGE})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TARVEL_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Interfaz contable de nómina: el módulo QNmDalvo y su programa anfitrión tarvel")
set(CPACK_PACKAGE_CONTACT "Equipo de nómina <nomina@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The Spanish of Qt's own dialogs comes from the translations; the engines from Qt's drivers.
# The batch run's event dispatcher extends Qt's private one, so it needs the Qt it was built on.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-translations-l10n, libqt6sql6-sqlite, libqt6sql6-psql, qt6-base-abi (= ${Qt6_VERSION})")
include(CPack)
