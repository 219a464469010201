# Installation to the standard places and the Debian package. The host libraries are private to
# the program: they go with the module into the program's own folder of the library directory,
# where the program finds the module relative to itself, at the same relative place in the build
# tree as once installed. Every binary finds the host libraries through a relative RPATH, so an
# installed copy runs from wherever its prefix is and never reaches into the build folder.
include(GNUInstallDirs)

set(TARVEL_PACKAGE tarvel-interfaz-contable)
set(TARVEL_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/tarvel)
file(RELATIVE_PATH TARVEL_MODULE_FROM_PROGRAM
     /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TARVEL_MODULE_DIR})
