cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header of a layer above its own. Run as
#   cmake -DROOT=<tree> -P CheckLayers.cmake
# The layers from the bottom, each a folder: the platform; the host's libraries (the shared
# contract, the application server, the host variables, the components, the forms); the host
# program's folders, each over those it links; then the module's util, generation, ui and
# module. A file may include its own layer and those below it only. Every source file and every
# included header of these top folders lies in a layer, so that a new folder gets its place in
# the list before it is used.
set(layers
  platform
  host/contract host/appserver host/variables host/components host/forms
  host/tarvel/interface_file host/tarvel/application host/tarvel/demo host/tarvel/history
  host/tarvel/connection host/tarvel/window host/tarvel/commands
  util generation ui module)
set(tops platform host util generation ui module)
# The module reaches the host through the libraries the host shares with it only: never the
# application server's headers (it goes through the host's connection), nor the program's.
set(module_layers util generation ui module)
set(shared_with_module host/contract host/variables host/components host/forms)

# The index in `layers` of the layer holding a path of the tree, -1 when none does.
function(layer_of path out)
  set(found -1)
  set(index 0)
  foreach(layer ${layers})
    string(FIND "${path}/" "${layer}/" at)
    if(at EQUAL 0)
      set(found ${index})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Why an include of a file in layer `own` breaks the layers; empty when it does not.
function(include_problem own included out)
  set(problem "")
  string(REGEX REPLACE "/.*$" "" top "${included}")
  if(top IN_LIST tops)
    layer_of("${included}" target)
    list(GET layers ${own} own_folder)
    if(target EQUAL -1)
      set(problem "in no layer")
    elseif(target GREATER own)
      set(problem "goes up")
    elseif(own_folder IN_LIST module_layers AND top STREQUAL "host")
      list(GET layers ${target} target_folder)
      if(NOT target_folder IN_LIST shared_with_module)
        set(problem "not shared with the module")
      endif()
    endif()
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

set(problems "")
list(LENGTH layers count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET layers ${i} folder)
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(file ${files})
    file(RELATIVE_PATH where "${ROOT}" "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
    foreach(include ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${include}")
      include_problem(${i} "${included}" problem)
      if(problem)
        string(STRIP "${include}" include)
        list(APPEND problems "${where}: ${include} (${problem})")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(top ${tops})
  file(GLOB_RECURSE files "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.cpp")
  foreach(file ${files})
    file(RELATIVE_PATH where "${ROOT}" "${file}")
    layer_of("${where}" layer)
    if(layer EQUAL -1)
      list(APPEND problems "${where}: in no layer")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Includes and files that break the layers:\n  ${text}")
endif()
