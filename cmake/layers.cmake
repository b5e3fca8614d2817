# Headers are included by their layer's folder ("platform/clipboard.h", "ui/shell/root.h"). Putting
# the source root on a library's public include path would let everything that links it reach every
# layer, the window's included; instead each layer is linked into a folder of its own in the build
# tree and only that folder goes on the path.
function(orvelle_include_layers target)
  set(folder ${PROJECT_BINARY_DIR}/layers/${target})
  foreach(layer IN LISTS ARGN)
    file(MAKE_DIRECTORY ${folder})
    if(NOT EXISTS ${folder}/${layer})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${folder}/${layer} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${folder})
endfunction()
