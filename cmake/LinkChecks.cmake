# Libraries that must not reach Qt Widgets, through any of the libraries they link: code with no
# window (the data-set and connection components, the module's two lowest layers, the generation
# tests' formless run) stays usable where there is no GUI. Checked when the build is configured,
# once every target exists (tests/support checks its own).
function(collect_linked target out)
  set(seen ${${out}})
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(linked ${target} ${property})
    if(NOT linked)
      continue()
    endif()
    foreach(item ${linked})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(TARGET ${item} AND NOT item IN_LIST seen)
        list(APPEND seen ${item})
        collect_linked(${item} seen)
      endif()
    endforeach()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(check_links_no_widgets)
  foreach(target ${ARGN})
    set(linked "")
    collect_linked(${target} linked)
    if(Qt6::Widgets IN_LIST linked)
      message(FATAL_ERROR "${target} reaches Qt6::Widgets through what it links")
    endif()
  endforeach()
endfunction()

check_links_no_widgets(host_components nmdalvo_util nmdalvo_generation)
