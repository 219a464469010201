# The Debian package as an installer meets it: lintian finds no error, the desktop entry is
# valid and names an icon the package brings, and the manual page, the Spanish README, the
# copyright and the changelog are where Debian keeps them; the maintainer names the project and
# no package is listed twice among the dependencies.
function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE text ERROR_VARIABLE err
                  ENCODING UTF-8 WORKING_DIRECTORY ${WORK_DIR})
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${ARGN}: exit ${code}\n${text}\n${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run(_ cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
file(GLOB deb ${WORK_DIR}/*.deb)
execute_process(COMMAND lintian --tag-display-limit 0 ${deb} OUTPUT_VARIABLE lintian
                ERROR_VARIABLE lintian_err RESULT_VARIABLE lintian_code)
if(lintian MATCHES "(^|\n)E: " OR NOT lintian_code MATCHES "^[01]$")
  message(FATAL_ERROR "lintian finds errors:\n${lintian}")
endif()
message(STATUS "lintian:\n${lintian}")

run(files dpkg-deb --contents ${deb})
foreach(path ./usr/share/man/man1/tarvel.1.gz ./usr/share/applications/tarvel.desktop
        ./usr/share/icons/hicolor/scalable/apps/tarvel.svg
        ./usr/share/doc/tarvel-interfaz-contable/LEEME
        ./usr/share/doc/tarvel-interfaz-contable/copyright
        ./usr/share/doc/tarvel-interfaz-contable/changelog.gz)
  string(FIND "${files}" " ${path}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${path}:\n${files}")
  endif()
endforeach()

run(_ dpkg-deb -x ${deb} ${WORK_DIR}/root)
set(entry ${WORK_DIR}/root/usr/share/applications/tarvel.desktop)
run(validated desktop-file-validate ${entry})
if(NOT validated STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${validated}")
endif()
file(STRINGS ${entry} exec REGEX "^Exec=")
file(STRINGS ${entry} icon REGEX "^Icon=")
if(NOT exec STREQUAL "Exec=tarvel gui" OR NOT icon STREQUAL "Icon=tarvel")
  message(FATAL_ERROR "desktop entry: ${exec} ${icon}")
endif()

run(maintainer dpkg-deb --field ${deb} Maintainer)
if(NOT maintainer MATCHES "^Proyecto Tarvel Interfaz Contable <")
  message(FATAL_ERROR "maintainer: ${maintainer}")
endif()
run(depends dpkg-deb --field ${deb} Depends)
string(STRIP "${depends}" depends)
string(REPLACE ", " ";" entries "${depends}")
set(names "")
foreach(e IN LISTS entries)
  string(REGEX REPLACE " .*" "" name "${e}")
  list(APPEND names ${name})
endforeach()
set(unique ${names})
list(REMOVE_DUPLICATES unique)
if(NOT names STREQUAL unique)
  message(FATAL_ERROR "a dependency is listed twice: ${depends}")
endif()
