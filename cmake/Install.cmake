# Installation to the standard places and the Debian package. The program finds the module in
# its own folder of the library directory, at the same relative place in the build tree and in
# an installed tree, and every binary finds the host libraries through a relative RPATH, so an
# installed copy runs from wherever the prefix is and never reaches into the build folder.
include(GNUInstallDirs)

set(TARVEL_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/tarvel)
file(RELATIVE_PATH TARVEL_MODULE_FROM_PROGRAM
     /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TARVEL_MODULE_DIR})
file(RELATIVE_PATH TARVEL_LIBS_FROM_PROGRAM
     /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH TARVEL_LIBS_FROM_MODULE
     /prefix/${TARVEL_MODULE_DIR} /prefix/${CMAKE_INSTALL_LIBDIR})

set(CMAKE_INSTALL_RPATH_USE_LINK_PATH OFF)
set(TARVEL_HOST_LIBRARIES platform_rtl platform_db platform_vcl host_variables host_forms
    host_components host_appserver)
