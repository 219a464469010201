# Run once every target exists (the layout is in Install.cmake).
set(host_libraries platform_rtl platform_db platform_vcl_core platform_vcl host_variables host_forms
    host_components host_component_widgets host_appserver)
set_target_properties(tarvel PROPERTIES INSTALL_RPATH "$ORIGIN/${TARVEL_MODULE_FROM_PROGRAM}")
set_target_properties(QNmDalvo ${host_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS tarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS QNmDalvo ${host_libraries} LIBRARY DESTINATION ${TARVEL_MODULE_DIR})
set(TARVEL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TARVEL_PACKAGE})
install(FILES packaging/LEEME packaging/copyright DESTINATION ${TARVEL_DOC_DIR})

# The manual page, written from the program's own help once the program is built; compressed,
# as Debian keeps its manual pages, and with no time stamp, so that a build gives the same bytes.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
set(TARVEL_MANUAL ${PROJECT_BINARY_DIR}/packaging/tarvel.1)
add_custom_command(OUTPUT ${TARVEL_MANUAL} ${TARVEL_MANUAL}.gz
  COMMAND ${CMAKE_COMMAND} -DTARVEL=$<TARGET_FILE:tarvel> -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${TARVEL_MANUAL} -P ${PROJECT_SOURCE_DIR}/packaging/ManPage.cmake
  COMMAND gzip -9nkf ${TARVEL_MANUAL}
  DEPENDS tarvel ${PROJECT_SOURCE_DIR}/packaging/ManPage.cmake
  COMMENT "Manual page tarvel(1) from the program's help")
add_custom_target(tarvel_manual ALL DEPENDS ${TARVEL_MANUAL}.gz)
install(FILES ${TARVEL_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The changelog Debian asks of every package, compressed the same way.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(tarvel_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${TARVEL_DOC_DIR})
# "tarvel gui" in the desktop's menu, with its icon.
install(FILES packaging/tarvel.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES packaging/tarvel.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TARVEL_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Interfaz contable de nómina: el módulo QNmDalvo y su programa anfitrión tarvel")
set(CPACK_PACKAGE_DESCRIPTION
    "El módulo genera el plano de la interfaz contable con los movimientos\n"
    "contables de nómina pendientes y los marca como generados; tarvel lo carga\n"
    "como la suite, lo maneja desde la terminal o en una ventana, y revisa planos\n"
    "sin base de datos.")
set(CPACK_PACKAGE_CONTACT "Proyecto Tarvel Interfaz Contable <interfaz-contable@tarvel.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The Spanish of Qt's own dialogs comes from the translations; the engines from Qt's drivers.
# Everything the binaries link, and the exact Qt whose private event dispatcher the batch run
# extends (qt6-base-abi), the shared-library dependencies add by themselves.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, libqt6sql6-sqlite, libqt6sql6-psql")
include(CPack)
